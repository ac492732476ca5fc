// SPDX-License-Identifier: GPL-2.0-or-later
#include "ndxbuild/fatal.h"

#include <new>

#include "host/console.h"
#include "ndxbuild/run.h"

namespace ndxbuild {
namespace {

Run* routedRun = nullptr;  // the run a failed allocation ends

[[noreturn]] void finish(Run& run) {
  run.transfer.discardOutput();
  // Compatibility: a fatal end exits with status 0, as the builder always has;
  // only a complete run gives 1.
  host::exitProcess(0);
}

void outOfMemory() { failOutOfMemory(*routedRun); }

}  // namespace

// Compatibility: the three closing lines, and whether the store ends before or
// after each, are the builder's own console output.
void failOutOfMemory(Run& run) {
  host::consoleOut("\n\nOut of memory\n\n");
  run.store.end();
  finish(run);
}

void failBlockLoad(Run& run) {
  run.store.end();
  host::consoleOut("Unable to load block\n");
  finish(run);
}

void failFileAccess(Run& run) {
  run.store.end();
  host::consoleOut("Failure opening or accessing file\n");
  finish(run);
}

OutOfMemoryRoute::OutOfMemoryRoute(Run& run) : previousHandler_(std::get_new_handler()) {
  routedRun = &run;
  std::set_new_handler(outOfMemory);
}

OutOfMemoryRoute::~OutOfMemoryRoute() {
  std::set_new_handler(previousHandler_);
  routedRun = nullptr;
}

}  // namespace ndxbuild
