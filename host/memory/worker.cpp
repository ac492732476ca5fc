// SPDX-License-Identifier: GPL-2.0-or-later
// The memory host starts no thread: its tree is not shared between threads,
// so every part of a split job runs on the caller's.
#include "host/worker.h"

namespace host {

bool startWorker(Worker& w, WorkerJob, void*) {
  w.running = false;
  return false;
}

void joinWorker(Worker& w) { w.running = false; }

unsigned processorCount() { return 1; }

}  // namespace host
