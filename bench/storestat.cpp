// SPDX-License-Identifier: GPL-2.0-or-later
// storestat: one index builder run on a WP folder, in this process, for the
// benchmark (bench/run_bench.sh): where the block store held its blocks, and
// how the run's wall time splits between its stages. The builder's console
// goes nowhere; its lines only mark where each stage ends.
//
//   storestat <wp folder>
//
// Prints one line:
//   blocks=<n> working=<n> extended=<n> disk=<n> extended_mb=<MB>
//   reading_ms=<ms> sorting_ms=<ms> closing_ms=<ms>
// Exit status 0, or 1 when the run was not complete (its status was not 1).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "ndxbuild/ndxbuild.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point readingDone;  // "Writing" is printed after the input is read
Clock::time_point sortingDone;  // the total is printed after the last run is written

ssize_t watchConsole(void*, const char* text, size_t size) {
  std::string_view line(text, size);
  if (line.find("Writing  ") != std::string_view::npos) readingDone = Clock::now();
  if (line.find("Total records written") != std::string_view::npos) sortingDone = Clock::now();
  return static_cast<ssize_t>(size);
}

double ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: storestat <wp folder>\n", stderr);
    return 2;
  }
  cookie_io_functions_t watch{};
  watch.write = watchConsole;
  FILE* console = fopencookie(nullptr, "w", watch);
  if (console == nullptr) return 2;
  std::setvbuf(console, nullptr, _IONBF, 0);  // each line seen when it is printed
  FILE* real = stdout;
  stdout = console;
  char name[] = "ndxbuild";
  char* args[] = {name, argv[1], nullptr};
  Clock::time_point begin = Clock::now();
  ndxbuild::BlockStoreStats s{};
  ndxbuild::RunSeams seams;
  seams.storeStats = &s;
  int status = ndxbuild::runNdxbuild(2, args, seams);
  Clock::time_point done = Clock::now();
  stdout = real;
  std::printf("blocks=%u working=%u extended=%u disk=%u extended_mb=%.1f reading_ms=%.1f sorting_ms=%.1f closing_ms=%.1f\n",
              s.blocks, s.workingBlocks, s.extendedBlocks, s.diskBlocks, double(s.extendedBytes) / 1e6,
              ms(begin, readingDone), ms(readingDone, sortingDone), ms(sortingDone, done));
  return status == 1 ? 0 : 1;
}
