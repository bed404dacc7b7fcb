# Warning and sanitizer flags for the project's own targets (not for third-party code).
add_library(throng_options INTERFACE)
target_compile_options(throng_options INTERFACE -Wall -Wextra)
# No fused multiply-adds the source did not ask for: GCC fuses a*b+c by default where the base
# instruction set has FMA (64-bit ARM) and cannot on x86-64's, so without this our float results
# would differ between the two in the last bit, and the game's outcomes after a few levels with them.
target_compile_options(throng_options INTERFACE -ffp-contract=off)
if(THRONG_WERROR)
  target_compile_options(throng_options INTERFACE -Werror)
endif()
if(THRONG_SANITIZE OR THRONG_FUZZ)
  target_compile_options(throng_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(throng_options INTERFACE -fsanitize=address,undefined)
endif()

# throng_module(NAME SOURCES... DEPS ...): a static library engine_NAME / game_NAME with the
# repo root on its include path, so includes read "engine/core/Engine.h".
function(throng_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC throng_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# throng_test(NAME [DRAWS] SOURCES... DEPS ...): a GoogleTest program whose cases CTest lists one
# by one. DRAWS marks programs that open GL contexts: under the sanitizers their leak check is off,
# because Mesa's drivers leak at unload (from unloaded modules no suppression can name); every
# other test still checks ours.
function(throng_test name)
  cmake_parse_arguments(ARG "DRAWS" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE throng_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # Tests find fixtures and built programs through these, run from CTest or by hand. A test that
  # starts a built program puts THRONG_EMULATOR in front of it: empty natively, qemu-user when
  # cross-compiled (CTest runs the tests themselves through it already).
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  target_compile_definitions(${name} PRIVATE THRONG_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             THRONG_BUILD_DIR="${PROJECT_BINARY_DIR}"
                                             THRONG_EMULATOR="${emulator}")
  set(properties)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_DRAWS AND (THRONG_SANITIZE OR THRONG_FUZZ))
    list(APPEND properties ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
  if(properties)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
