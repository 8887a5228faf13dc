# Cross-builds the Windows x86 module with MinGW-w64 (posix threads).
#   cmake -S . -B build/win32 --toolchain cmake/mingw-i686.cmake
set(TV_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)

# Floating point in SSE2 registers, not on the x87 stack: doubles are rounded
# to 64 bits after every operation, as in the x64 module. Hosts built with
# other compilers call in with a stack aligned to 4 bytes only; functions that
# keep SSE values on the stack realign it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")

include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
