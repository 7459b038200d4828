# Every library comes from Debian 12 packages; nothing is downloaded at build time.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

if(VELKOR_BUILD_GAME)
    # CMake's own module; Bullet's CONFIG file names a library Debian does not ship.
    find_package(Bullet REQUIRED MODULE)
    find_package(SDL2 REQUIRED CONFIG)
    find_package(OpenAL REQUIRED)
    find_package(glm REQUIRED)
    find_package(CURL REQUIRED)
    if(VELKOR_GLES)
        # The mobile variant: GLES 3.0 and nothing of desktop GL (libgles-dev, libglvnd's GLESv2).
        pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
        set(VELKOR_GL_LIBRARY PkgConfig::GLESV2)
        # ImGui's GL3 back end compiled for GLES 3 from the source Debian ships, as its header says
        # to (IMGUI_IMPL_OPENGL_ES3); the copy inside libimgui.a is built for desktop GL.
        find_file(VELKOR_IMGUI_GL3_BACKEND imgui_impl_opengl3.cpp
            PATHS /usr/share/doc/libimgui-dev/examples/backends NO_DEFAULT_PATH REQUIRED)
    else()
        pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
        set(VELKOR_GL_LIBRARY PkgConfig::EPOXY)
    endif()
    pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
    pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
    pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
    # The desktop's secret store for the remembered password.
    pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
endif()

if(VELKOR_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(VELKOR_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
