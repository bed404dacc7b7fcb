# Every third-party library comes from Debian 12 packages (scripts/packages.txt).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 REQUIRED)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)

if(THRONG_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(THRONG_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Dear ImGui (libimgui-dev): the library and its headers. Its prebuilt back-ends are for desktop GL,
# so engine/debug compiles the SDL2 and OpenGL 3 back-end sources the package ships beside its
# examples, for our GL ES 3 context.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_path(THRONG_IMGUI_BACKENDS imgui_impl_opengl3.cpp
  PATHS /usr/share/doc/libimgui-dev/examples/backends
  DOC "Dear ImGui's back-end sources, from libimgui-dev"
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT THRONG_IMGUI_BACKENDS)
  message(FATAL_ERROR "Dear ImGui's back-end sources (imgui_impl_sdl.cpp, imgui_impl_opengl3.cpp) were not found "
                      "under /usr/share/doc/libimgui-dev/examples/backends. Install libimgui-dev (scripts/install-deps) "
                      "on a system that keeps package documentation (no dpkg path-exclude for /usr/share/doc).")
endif()
