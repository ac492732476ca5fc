#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes sure the build's tools are here: cmake, a C++20 compiler, GoogleTest;
# with arguments, also those of other builds (see the cases below).
# Installs what is missing with apt-get when run as root on Debian; otherwise
# names exactly what to install.
missing=""
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 || missing="$missing g++"
command -v make >/dev/null 2>&1 || missing="$missing make"
if [ ! -f /usr/include/gtest/gtest.h ] && [ ! -f /usr/local/include/gtest/gtest.h ]; then
  missing="$missing libgtest-dev"
fi
for extra in "$@"; do
  case "$extra" in
    clang) command -v clang++ >/dev/null 2>&1 || missing="$missing clang" ;;
    libfuzzer)
      # libFuzzer's runtime comes with clang's compiler-rt, Debian's
      # libclang-rt-<major>-dev for the clang in use (libclang-rt-dev, for the
      # default clang, when there is none yet).
      if command -v clang++ >/dev/null 2>&1; then
        dir=$(clang++ -print-runtime-dir 2>/dev/null)
        major=$(clang++ -dumpversion 2>/dev/null | cut -d. -f1)
        [ -f "$dir/libclang_rt.fuzzer-$(uname -m).a" ] || [ -f "$dir/libclang_rt.fuzzer.a" ] ||
          missing="$missing libclang-rt-$major-dev"
      else
        missing="$missing libclang-rt-dev"
      fi ;;
    # The Linux BBS, for the test against it (tests/linux_bbs/).
    fbb)
      { [ -x /usr/sbin/xfbbd ] && [ -d /etc/ax25/fbb ]; } || missing="$missing fbb"
      found=""
      for lib in /usr/lib/libax25.so.? /usr/lib/*/libax25.so.?; do [ -e "$lib" ] && found=1; done
      [ -n "$found" ] || missing="$missing libax25" ;;
    # The Windows builds: Debian's MinGW-w64 cross compilers, Wine to run
    # their tests, and GoogleTest's sources to build it for Windows.
    mingw64) command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || missing="$missing g++-mingw-w64-x86-64-posix" ;;
    mingw32) command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1 || missing="$missing g++-mingw-w64-i686-posix" ;;
    wine) command -v wine64 >/dev/null 2>&1 || [ -x /usr/lib/wine/wine64 ] || missing="$missing wine64" ;;
    # The Debian package: dpkg-buildpackage and debhelper to build it from
    # debian/, lintian to check it.
    deb)
      command -v dpkg-buildpackage >/dev/null 2>&1 || missing="$missing dpkg-dev"
      command -v dh >/dev/null 2>&1 || missing="$missing debhelper"
      command -v lintian >/dev/null 2>&1 || missing="$missing lintian" ;;
    gtest-source) [ -f /usr/src/googletest/CMakeLists.txt ] || missing="$missing googletest" ;;
    # The Linux cross builds: Debian's cross compilers, and qemu-user to run
    # the ARM programs and their tests here.
    cross-arm64) command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 || missing="$missing g++-aarch64-linux-gnu" ;;
    cross-armhf) command -v arm-linux-gnueabihf-g++ >/dev/null 2>&1 || missing="$missing g++-arm-linux-gnueabihf" ;;
    cross-i386) command -v i686-linux-gnu-g++ >/dev/null 2>&1 || missing="$missing g++-i686-linux-gnu" ;;
    qemu)
      { command -v qemu-aarch64-static >/dev/null 2>&1 && command -v qemu-arm-static >/dev/null 2>&1; } ||
        missing="$missing qemu-user-static" ;;
    # The shared libraries of the Linux BBS built for another processor, for
    # the test against it (tests/linux_bbs/run.sh unpacks the BBS itself):
    # through multiarch, adding the processor to dpkg's when it is not there.
    bbs-i386 | bbs-armhf | bbs-arm64)
      arch=${extra#bbs-}
      for lib in libc6 libncurses6 libtinfo6; do
        dpkg -s "$lib:$arch" >/dev/null 2>&1 || missing="$missing $lib:$arch"
      done
      case "$missing" in
        *":$arch"*)
          if [ "$(id -u)" = 0 ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
            dpkg --add-architecture "$arch"
          fi ;;
      esac ;;
  esac
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq $missing >/dev/null || {
    echo "apt-get could not install:$missing" >&2; exit 1; }
  exit 0
fi
echo "Missing:$missing" >&2
echo "Install them with: sudo apt-get install$missing" >&2
exit 1
