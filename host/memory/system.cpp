// SPDX-License-Identifier: GPL-2.0-or-later
// The memory host's waits, memory and process set-up.
#include "host/large_memory.h"
#include "host/memory/tree.h"
#include "host/process.h"
#include "host/wait.h"

#include <cstdlib>

namespace host {

// A wait moves the clock on instead of sleeping: a lock waited for a minute
// ages by a minute, in no time.
void sleepMilliseconds(int milliseconds) {
  if (sleepTakenByHook(milliseconds) || milliseconds <= 0) return;
  static int64_t carried = 0;  // milliseconds short of a whole second
  carried += milliseconds;
  memtree::state().now += carried / 1000;
  carried %= 1000;
}

void* reserveMemory(size_t bytes) { return bytes == 0 ? nullptr : std::calloc(bytes, 1); }

void releaseMemory(void* base, size_t) { std::free(base); }

void prepareProcess() {}

// Only what the caller named: the tree holds no program file.
std::string programFolder(const char* argv0) {
  std::string path = argv0 != nullptr ? argv0 : "";
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// One process: the memory host runs no other.
unsigned long processNumber() { return 1; }

}  // namespace host
