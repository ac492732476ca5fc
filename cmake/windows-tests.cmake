# SPDX-License-Identifier: GPL-2.0-or-later
# The tests of a Windows cross build, with GoogleTest built from its sources;
# they run under Wine, with its prefix in the build folder.
include(${CMAKE_CURRENT_LIST_DIR}/gtest-source.cmake)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR sh ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
endif()
# Wine shows the whole Linux file system as drive Z:; the tests start the
# programs by their Windows paths.
set(WP_TEST_BIN_DIR Z:${CMAKE_BINARY_DIR}/bin)
# The Linux build to compare with (make test-windows passes it).
set(WP_LINUX_BIN_DIR "" CACHE PATH "bin folder of a Linux build of the same sources")
