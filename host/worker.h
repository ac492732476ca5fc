// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Running a job on another processor while the program goes on, for work
// that splits into parts sharing nothing but what they only read. A worker
// that cannot be started is no failure: the caller does its part itself.
#include <cstdint>

namespace host {

using WorkerJob = void (*)(void* context);

struct Worker {
  intptr_t handle = 0;
  bool running = false;
};

// Starts `job(context)` on a thread of its own: true when it runs, false when
// the host would not start one (the job has not run then).
bool startWorker(Worker& w, WorkerJob job, void* context);
// Waits for a started worker's job to end; a worker not running is left alone.
void joinWorker(Worker& w);
// How many processors this process may run on (at least 1).
unsigned processorCount();

}  // namespace host
