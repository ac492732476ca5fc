# SPDX-License-Identifier: GPL-2.0-or-later
# 32-bit x86 Linux programs (i386): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i386.cmake
# An x86-64 machine runs them natively, tests included.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WP_CROSS_TRIPLET i686-linux-gnu)
set(WP_CROSS_QEMU "")
set(WP_CROSS_LOADER ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
