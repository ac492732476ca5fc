// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/fault.h"

#include <mutex>
#include <utility>

namespace host {
namespace {
long operations = 0;
long failAt = 0;
int failWith = 0;
bool recording = false;
std::vector<RecordedOperation> record;
OperationHook operationHook = nullptr;
// Entries of earlier records, kept for their paths' buffers: a harness keeps
// a record of every run, thousands of runs a second, and a path copied
// afresh for every operation was most of what a run allocated.
std::vector<RecordedOperation> spare;
// A job split over workers (host/worker.h) does its file operations from
// several threads at once: they are counted and recorded one at a time.
std::mutex taking;
}  // namespace

void injectFault(long n, int err) {
  operations = 0;
  failAt = n;
  failWith = err;
}

long fileOperationCount() { return operations; }

void recordOperations(bool on) {
  recording = on;
  while (!record.empty()) {
    spare.push_back(std::move(record.back()));
    record.pop_back();
  }
}

const std::vector<RecordedOperation>& recordedOperations() { return record; }

void setOperationHook(OperationHook hook) { operationHook = hook; }

int takeFault(FileOperation kind, const std::string& hostPath) {
  std::lock_guard<std::mutex> one(taking);
  if (operationHook != nullptr) operationHook(kind, hostPath);
  ++operations;
  if (recording) {
    if (spare.empty()) {
      record.push_back(RecordedOperation{kind, hostPath});
    } else {
      record.push_back(std::move(spare.back()));
      spare.pop_back();
      record.back().kind = kind;
      record.back().path.assign(hostPath);
    }
  }
  return (failAt != 0 && operations == failAt) ? failWith : 0;
}

}  // namespace host
