# Unity builds: each target compiles its sources in batches, one compiler run per batch, so the
# headers every file includes (the standard library, fmt, spdlog, glm, Bullet, GoogleTest) are
# read and their inline code generated once per batch instead of once per file. With the sanitizer
# flags of the test build that halves the compile time of a folder.
#
# Files of one batch share a translation unit, so two files of a target that both define the same
# file-local name (an anonymous-namespace constant or helper) cannot meet in one batch. Such files
# are listed here and compile alone; a unity build that fails with "redefinition of ...
# {anonymous}::..." names the next one to add (or rename the helper).
option(VELKOR_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
set(VELKOR_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
set(CMAKE_UNITY_BUILD ${VELKOR_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VELKOR_UNITY_BATCH_SIZE})

set(VELKOR_UNITY_ALONE
    bench/flight/GroundBench.cpp
    server/ServerApp.cpp
    server/arena/ArenaGround.cpp
    server/arena/ArenaRelay.cpp
    server/store/PgAccountStore.cpp
    src/authoring/DuelScene.cpp
    src/authoring/FlightSceneInterface.cpp
    src/authoring/FlightTestScene.cpp
    src/authoring/HangarScene.cpp
    src/authoring/OnlineScenes.cpp
    src/authoring/PractiseScenes.cpp
    src/authoring/SettingsScene.cpp
    src/authoring/ShopScenes.cpp
    src/engine/core/Scene.cpp
    src/flight/CollisionGroundHit.cpp
    src/maps/VkAdvancedMapController.cpp
    src/maps/VkArenaMapLayout.cpp
    src/scenes/flight/VkFlightSceneMenus.cpp
    src/scenes/flight/VkTargetDronesSceneController.cpp
    tests/engine/core/TransformTest.cpp
    tests/flight/VkAircraftBodyAdapterTest.cpp
    tests/flight/VkAircraftRestTest.cpp
    tests/server/ArenaE2eTest.cpp
    tests/server/FailedCommitTest.cpp
    tests/server/HostileClientsTest.cpp
    tests/server/PgStoreTest.cpp)

# velkor_unity_apply(): marks the listed files in every target of the project (call it once all
# folders are added, so sources added later with target_sources count too).
function(velkor_unity_apply)
    velkor_unity_apply_in(${PROJECT_SOURCE_DIR})
endfunction()

function(velkor_unity_apply_in dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(base ${target} SOURCE_DIR)
        foreach(src IN LISTS sources)
            if(src MATCHES "^\\$<")
                continue()
            endif()
            get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${base})
            file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
            if(rel IN_LIST VELKOR_UNITY_ALONE)
                set_source_files_properties(${abs} TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        velkor_unity_apply_in(${sub})
    endforeach()
endfunction()
