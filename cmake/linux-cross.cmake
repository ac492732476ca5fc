# SPDX-License-Identifier: GPL-2.0-or-later
# Shared part of the Linux cross toolchain files: Debian's cross compilers
# (g++-<triplet>). The programs link statically (wp_link_static), so they need
# nothing of the target's beside them. What else is built here (the tests,
# the generator) is for this machine only: it takes the cross compiler's own
# copy of the target's C library, loader included, from where Debian puts it,
# so it runs under qemu-user, or natively, without the target's libraries
# installed. (Linked statically, GoogleTest's streaming code draws a linker
# warning from glibc.) WP_CROSS_TRIPLET, WP_CROSS_LOADER (the loader's name)
# and WP_CROSS_QEMU (qemu-user's name for the processor, empty to run the
# programs natively) are set by the file that includes this.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${WP_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${WP_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${WP_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc \
-Wl,--dynamic-linker=/usr/${WP_CROSS_TRIPLET}/lib/${WP_CROSS_LOADER} -Wl,-rpath,/usr/${WP_CROSS_TRIPLET}/lib")
if(WP_CROSS_QEMU)
  find_program(WP_QEMU qemu-${WP_CROSS_QEMU}-static qemu-${WP_CROSS_QEMU} REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WP_QEMU})
endif()
