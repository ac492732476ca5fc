#!/bin/sh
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
    # The Windows builds: Debian's MinGW-w64 cross compilers, Wine to run
    # their tests, and GoogleTest's sources to build it for Windows.
    mingw64) command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || missing="$missing g++-mingw-w64-x86-64-posix" ;;
    mingw32) command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1 || missing="$missing g++-mingw-w64-i686-posix" ;;
    wine) command -v wine64 >/dev/null 2>&1 || [ -x /usr/lib/wine/wine64 ] || missing="$missing wine64" ;;
    gtest-source) [ -f /usr/src/googletest/CMakeLists.txt ] || missing="$missing googletest" ;;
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
