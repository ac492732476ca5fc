# SPDX-License-Identifier: GPL-2.0-or-later
# 32-bit ARM Linux programs with hardware floating point (armhf, a 32-bit
# Raspberry Pi OS): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-armhf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(WP_CROSS_TRIPLET arm-linux-gnueabihf)
set(WP_CROSS_QEMU arm)
set(WP_CROSS_LOADER ld-linux-armhf.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
