# Cross-builds the Windows x64 module with MinGW-w64 (posix threads).
#   cmake -S . -B build/win64 --toolchain cmake/mingw-x86_64.cmake
set(TV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
