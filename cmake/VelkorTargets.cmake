# velkor_library(NAME SOURCES ... DEPS ...): one static library per source folder, explicit sources.
# Headers are included by their path below src/ (e.g. #include "engine/core/GameObject.hpp"), or
# below the project root for the server ("server/core/Listener.hpp").
#
# A library publishes its own folder and nothing else: its public include root in the build tree
# holds links to the folder's headers and subfolders, so dependents (through DEPS) find those and
# a target that does not link a library does not find its headers; an include that runs up a
# layer fails to compile. Subfolders named `detail` are the library's own: only its private root
# (a link to the whole folder) holds them. The layer order is checked by tools/layercheck (a test).
function(velkor_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    velkor_publish_folder(${name} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# velkor_publish_folder(TARGET DIR): DIR's include path (relative to src/, or to the project root
# outside src/) in a public root of TARGET without its detail/ folders, and whole in a private one.
function(velkor_publish_folder target dir)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    string(REGEX REPLACE "^src/" "" folder ${folder})
    set(roots ${CMAKE_BINARY_DIR}/layers)
    set(public ${roots}/${target}/${folder})
    set(own ${roots}/${target}.own/${folder})
    get_filename_component(parent ${own} DIRECTORY)
    file(MAKE_DIRECTORY ${public} ${parent})
    # The links are made inside the build tree only, never through a link into the sources.
    file(REAL_PATH ${public} real)
    file(REAL_PATH ${CMAKE_BINARY_DIR} bin)
    if(NOT real STREQUAL "${bin}/layers/${target}/${folder}")
        message(FATAL_ERROR "include root ${public} is not a plain folder of the build tree")
    endif()
    if(NOT IS_SYMLINK ${own})
        file(CREATE_LINK ${dir} ${own} SYMBOLIC)
    endif()
    file(GLOB entries CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*)
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY ${dir}/${entry})
            if(entry STREQUAL "detail")
                continue()
            endif()
        elseif(NOT entry MATCHES "\\.(hpp|h)$")
            continue()
        endif()
        if(NOT IS_SYMLINK ${public}/${entry})
            file(CREATE_LINK ${dir}/${entry} ${public}/${entry} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} PUBLIC ${roots}/${target} PRIVATE ${roots}/${target}.own)
endfunction()

# velkor_test(NAME LABEL label SOURCES ... DEPS ... [ENVIRONMENT ...] [TIMEOUT s]):
# a GoogleTest executable whose cases become CTest tests with the given label
# (unit, scene, e2e or screenshot).
function(velkor_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}
                                               ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE VELKOR_BINARY_DIR="${CMAKE_BINARY_DIR}"
                                               VELKOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # Every screenshot test, for the GLES variant that builds and runs only those.
    if(ARG_LABEL STREQUAL "screenshot")
        if(NOT TARGET velkor_screenshot_tests)
            add_custom_target(velkor_screenshot_tests)
        endif()
        add_dependencies(velkor_screenshot_tests ${name})
    endif()
    # ./velkor test gives CTest two slots per build job: an end-to-end test, which mostly waits on
    # real time and its child processes, holds one; any other test computes and holds two.
    if(ARG_LABEL STREQUAL "e2e")
        set(slots 1)
    else()
        set(slots 2)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${ARG_ENVIRONMENT}"
                   PROCESSORS ${slots})
endfunction()

# velkor_bench(bench_AREA SOURCES ... DEPS ...): a Google Benchmark executable, built as bin/bench/AREA.
function(velkor_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    string(REGEX REPLACE "^bench_" "" area ${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/bench
                                             OUTPUT_NAME ${area})
endfunction()
