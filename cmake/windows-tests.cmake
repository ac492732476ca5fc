# The tests of a Windows cross build. Debian's GoogleTest libraries are built
# for Linux, so GoogleTest is built here from Debian's sources (package
# googletest); the tests run under Wine, with its prefix in the build folder.
set(WP_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the cross builds' tests")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${WP_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Not our code: built without our warnings. It names its targets GTest::gtest
# and GTest::gtest_main itself, as find_package(GTest) does.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR sh ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
endif()
# Wine shows the whole Linux file system as drive Z:; the tests start the
# programs by their Windows paths.
set(WP_TEST_BIN_DIR Z:${CMAKE_BINARY_DIR}/bin)
# The Linux build to compare with (make test-windows passes it).
set(WP_LINUX_BIN_DIR "" CACHE PATH "bin folder of a Linux build of the same sources")
