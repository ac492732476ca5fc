# SPDX-License-Identifier: GPL-2.0-or-later
# GoogleTest built here from Debian's sources (package googletest), for the
# cross builds' tests: Debian's GoogleTest libraries are built for this
# machine only.
set(WP_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the cross builds' tests")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${WP_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Not our code: built without our warnings. It names its targets GTest::gtest
# and GTest::gtest_main itself, as find_package(GTest) does.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
