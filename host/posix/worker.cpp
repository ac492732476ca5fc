// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/worker.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace host {
namespace {

// Runs a job on a pthread and keeps the thread's handle as raw bytes in the caller's Worker. A
// heap-allocated Start carries job and context across: once the thread exists runJob frees it,
// otherwise startWorker does. joinWorker clears running, so a second join returns at once.
struct Start {
  WorkerJob job;
  void* context;
};

void* runJob(void* start) {
  Start* s = static_cast<Start*>(start);
  s->job(s->context);
  delete s;
  return nullptr;
}

}  // namespace

bool startWorker(Worker& w, WorkerJob job, void* context) {
  w.running = false;
  Start* start = new (std::nothrow) Start{job, context};
  if (start == nullptr) return false;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, runJob, start) != 0) {
    delete start;
    return false;
  }
  static_assert(sizeof(pthread_t) <= sizeof(w.handle));
  w.handle = 0;
  std::memcpy(&w.handle, &thread, sizeof thread);
  w.running = true;
  return true;
}

void joinWorker(Worker& w) {
  if (!w.running) return;
  pthread_t thread;
  std::memcpy(&thread, &w.handle, sizeof thread);
  pthread_join(thread, nullptr);
  w.running = false;
}

unsigned processorCount() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask is asked first: a process confined to 2 of 8 processors gets 2, not 8.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
#endif
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

}  // namespace host
