# Runs at the end of project(TalvorVeskar) in a MinGW cross build: brings the
# third-party libraries (zlib from Debian's libz-mingw-w64-dev; libpng and
# GoogleTest built for the target by scripts/build-deps-mingw.sh and cached in
# the build tree) and runs the cross-built tests under Wine.

get_filename_component(_tv_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_tv_wine_arch win64)
else()
  set(_tv_wine_arch win32)
endif()

set(TV_WIN_DEPS_DIR ${CMAKE_BINARY_DIR}/deps CACHE PATH
  "Where the target's libpng and GoogleTest are built and kept (reused when present)")
set(_tv_deps_stamp ${TV_WIN_DEPS_DIR}/.complete)
if(NOT EXISTS ${_tv_deps_stamp})
  message(STATUS "Building libpng and GoogleTest for ${TV_MINGW_TRIPLET} in ${TV_WIN_DEPS_DIR}")
  execute_process(
    COMMAND ${_tv_root}/scripts/build-deps-mingw.sh ${TV_MINGW_TRIPLET} ${TV_WIN_DEPS_DIR}
    RESULT_VARIABLE _tv_deps_result)
  if(NOT _tv_deps_result EQUAL 0 OR NOT EXISTS ${_tv_deps_stamp})
    message(FATAL_ERROR "scripts/build-deps-mingw.sh failed (${_tv_deps_result})")
  endif()
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${TV_WIN_DEPS_DIR})

set(_tv_sysroot /usr/${TV_MINGW_TRIPLET})
set(ZLIB_INCLUDE_DIR ${_tv_sysroot}/include CACHE PATH "")
set(ZLIB_LIBRARY ${_tv_sysroot}/lib/libz.a CACHE FILEPATH "")
set(PNG_PNG_INCLUDE_DIR ${TV_WIN_DEPS_DIR}/include CACHE PATH "")
set(PNG_LIBRARY ${TV_WIN_DEPS_DIR}/lib/libpng16.a CACHE FILEPATH "")
set(GTest_DIR ${TV_WIN_DEPS_DIR}/lib/cmake/GTest CACHE PATH "")

# Tests run as Windows programs under Wine, in a Wine prefix of this tree.
# Discovery waits for test time, so building needs no Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${_tv_root}/scripts/wine-run.sh;${_tv_wine_arch})
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# The sources compile as on Linux: <cmath> names M_PI there, and no file
# wants <windows.h>'s min and max macros.
add_compile_definitions(_USE_MATH_DEFINES NOMINMAX)
