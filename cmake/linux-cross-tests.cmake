# SPDX-License-Identifier: GPL-2.0-or-later
# The tests of a Linux cross build (cmake/linux-*.cmake), with GoogleTest
# built from its sources. ctest runs each test program under the toolchain's
# emulator (qemu-user; none for i386, which this machine runs itself), and the
# tests start the programs under it too: without binfmt_misc, which a
# container seldom has, the kernel cannot start them by itself.
include(${CMAKE_CURRENT_LIST_DIR}/gtest-source.cmake)

set(WP_TEST_EMULATOR "")
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 WP_TEST_EMULATOR)
endif()

# For the tests written in sh: stand-ins that start each program under the
# emulator, in a folder of their own, or the programs themselves.
set(WP_TEST_SCRIPT_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
if(WP_TEST_EMULATOR)
  set(WP_TEST_SCRIPT_BIN_DIR ${CMAKE_BINARY_DIR}/emulated-bin)
  foreach(program ndxbuild dirserv wpdump wpgen)
    file(WRITE ${WP_TEST_SCRIPT_BIN_DIR}/${program}
         "#!/bin/sh\nexec '${WP_TEST_EMULATOR}' '${CMAKE_BINARY_DIR}/bin/${program}' \"$@\"\n")
    file(CHMOD ${WP_TEST_SCRIPT_BIN_DIR}/${program} PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
endif()
