# SPDX-License-Identifier: GPL-2.0-or-later
# The two commands a new user needs: `make demo` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_LONG_SECONDS ?= 900
FUZZ_LONG_RUNS ?= 10000000

WINDOWS_BUILD ?= build-windows
WINDOWS32_BUILD ?= build-windows32
WINDOWS_TEST_BUILD ?= build-windows-test
DIST ?= dist
DEB_ARCH ?= $(shell dpkg --print-architecture 2>/dev/null || echo amd64)
# The Linux cross builds, each in build-linux-<processor>.
LINUX_CROSS := arm64 armhf i386

.PHONY: all build test demo bench fuzz fuzz-long fuzz-build clean deps windows windows32 test-windows demo-windows dist deb deb-cross \
  linux-cross test-linux-cross $(LINUX_CROSS:%=linux-%) $(LINUX_CROSS:%=test-linux-%)

all: build

deps:
	@sh tools/ensure_deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	sh tools/demo.sh $(BUILD)

bench: build
	sh bench/run_bench.sh $(BUILD)

# The libFuzzer harnesses (fuzz/), built with clang, each run FUZZ_SECONDS;
# fuzz-long runs each on every core to FUZZ_LONG_RUNS executions, or for
# FUZZ_LONG_SECONDS when that comes first.
fuzz-build:
	@sh tools/ensure_deps.sh clang libfuzzer
	@[ -f $(FUZZ_BUILD)/CMakeCache.txt ] || \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DWP_FUZZ=ON -DWP_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-long: fuzz-build
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_LONG_SECONDS) $(JOBS) $(FUZZ_LONG_RUNS)

# The Windows programs, cross-built with MinGW-w64 and linked statically.
windows:
	@sh tools/ensure_deps.sh mingw64
	@[ -f $(WINDOWS_BUILD)/CMakeCache.txt ] || cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DWP_TESTS=OFF
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target ndxbuild dirserv wpdump wp-reindex

windows32:
	@sh tools/ensure_deps.sh mingw32
	@[ -f $(WINDOWS32_BUILD)/CMakeCache.txt ] || cmake -S . -B $(WINDOWS32_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DWP_TESTS=OFF
	cmake --build $(WINDOWS32_BUILD) -j $(JOBS) --target ndxbuild dirserv wpdump wp-reindex

# The tests cross-built for 64-bit Windows and run under Wine, with its
# prefix inside the build folder; one of them compares the Windows programs
# with the Linux build's.
test-windows: build
	@sh tools/ensure_deps.sh mingw64 wine gtest-source
	cmake -S . -B $(WINDOWS_TEST_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DWP_LINUX_BIN_DIR=$(abspath $(BUILD))/bin >/dev/null
	sh cmake/wine-run.sh $(abspath $(WINDOWS_TEST_BUILD))/wineprefix --start
	cmake --build $(WINDOWS_TEST_BUILD) -j $(JOBS) && (cd $(WINDOWS_TEST_BUILD) && ctest --output-on-failure -j $(JOBS)); \
	  status=$$?; sh $(CURDIR)/cmake/wine-run.sh $(abspath $(WINDOWS_TEST_BUILD))/wineprefix --stop; exit $$status

# make demo with the 64-bit .exe programs under Wine (tools/demo_windows.sh).
demo-windows: windows
	@sh tools/ensure_deps.sh wine
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target wpgen
	sh tools/demo_windows.sh $(WINDOWS_BUILD)

# The Linux programs for arm64, armhf and i386, cross-built with Debian's
# cross compilers and linked statically: build-linux-<processor>/bin/. Their
# tests run under qemu-user (i386 natively) with test-linux-<processor>.
toolchain_arm64 := aarch64
toolchain_armhf := armhf
toolchain_i386 := i386
qemu_arm64 := qemu
qemu_armhf := qemu

build-linux-%/CMakeCache.txt:
	@sh tools/ensure_deps.sh cross-$* gtest-source $(qemu_$*)
	cmake -S . -B build-linux-$* -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/linux-$(toolchain_$*).cmake >/dev/null

$(LINUX_CROSS:%=linux-%): linux-%: build-linux-%/CMakeCache.txt
	cmake --build build-linux-$* -j $(JOBS) --target ndxbuild dirserv wpdump wp-reindex

$(LINUX_CROSS:%=test-linux-%): test-linux-%: build-linux-%/CMakeCache.txt
	cmake --build build-linux-$* -j $(JOBS)
	cd build-linux-$* && ctest --output-on-failure -j $(JOBS)

linux-cross: $(LINUX_CROSS:%=linux-%)
test-linux-cross: $(LINUX_CROSS:%=test-linux-%)

# The release archives in $(DIST)/, then their check.
dist: build windows windows32 linux-cross
	sh tools/dist.sh $(DIST) $(BUILD) $(WINDOWS_BUILD) $(WINDOWS32_BUILD) $(LINUX_CROSS:%=build-linux-%)
	sh tests/dist_check.sh $(DIST) $$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(BUILD)/CMakeCache.txt)

# The Debian package of this machine's processor in $(DIST)/, built from the
# source package (debian/) with the native compiler and checked by lintian;
# deb-cross builds those of the other processors with Debian's cross compilers.
deb:
	@sh tools/ensure_deps.sh deb
	JOBS=$(JOBS) sh tools/deb.sh $(DIST) $(DEB_ARCH)

deb-cross:
	@sh tools/ensure_deps.sh deb $(addprefix cross-,$(filter-out $(DEB_ARCH),$(LINUX_CROSS)))
	@for arch in $(filter-out $(DEB_ARCH),$(LINUX_CROSS)); do \
	  JOBS=$(JOBS) sh tools/deb.sh $(DIST) $$arch || exit 1; done

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(WINDOWS32_BUILD) $(WINDOWS_TEST_BUILD) $(LINUX_CROSS:%=build-linux-%)
