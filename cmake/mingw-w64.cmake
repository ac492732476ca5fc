# SPDX-License-Identifier: GPL-2.0-or-later
# Shared part of the MinGW-w64 toolchain files: Debian's cross compilers in
# their POSIX-threads flavour, programs linked statically so that no DLL has
# to travel beside them. WP_MINGW_TRIPLET is set by the file that includes this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${WP_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WP_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${WP_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${WP_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
