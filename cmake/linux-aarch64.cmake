# SPDX-License-Identifier: GPL-2.0-or-later
# 64-bit ARM Linux programs (arm64, a 64-bit Raspberry Pi OS):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(WP_CROSS_TRIPLET aarch64-linux-gnu)
set(WP_CROSS_QEMU aarch64)
set(WP_CROSS_LOADER ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
