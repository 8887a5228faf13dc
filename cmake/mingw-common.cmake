# What both MinGW-w64 toolchain files share; TV_MINGW_TRIPLET names the target.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TV_MINGW_TRIPLET}-windres)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The modules carry every library inside: never pick an import library.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# The plug-in's own tree also gets its third-party libraries and runs its
# tests under Wine (mingw-project.cmake); other projects built with this file
# (the libraries themselves) do not.
set(CMAKE_PROJECT_TalvorVeskar_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/mingw-project.cmake)
