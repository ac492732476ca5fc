// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/worker.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <new>

namespace host {
namespace {

struct Start {
  WorkerJob job;
  void* context;
};

DWORD WINAPI runJob(LPVOID start) {
  Start* s = static_cast<Start*>(start);
  s->job(s->context);
  delete s;
  return 0;
}

}  // namespace

bool startWorker(Worker& w, WorkerJob job, void* context) {
  w.running = false;
  Start* start = new (std::nothrow) Start{job, context};
  if (start == nullptr) return false;
  HANDLE thread = ::CreateThread(nullptr, 0, runJob, start, 0, nullptr);
  if (thread == nullptr) {
    delete start;
    return false;
  }
  w.handle = reinterpret_cast<intptr_t>(thread);
  w.running = true;
  return true;
}

void joinWorker(Worker& w) {
  if (!w.running) return;
  HANDLE thread = reinterpret_cast<HANDLE>(w.handle);
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  w.running = false;
}

unsigned processorCount() {
  DWORD_PTR mine = 0, system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &mine, &system) && mine != 0) {
    unsigned n = 0;
    for (; mine != 0; mine &= mine - 1) ++n;
    return n;
  }
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

}  // namespace host
