#include "host/fault.h"

namespace host {
namespace {
long operations = 0;
long failAt = 0;
int failWith = 0;
bool recording = false;
std::vector<RecordedOperation> record;
}  // namespace

void injectFault(long n, int err) {
  operations = 0;
  failAt = n;
  failWith = err;
}

long fileOperationCount() { return operations; }

void recordOperations(bool on) {
  recording = on;
  record.clear();
}

const std::vector<RecordedOperation>& recordedOperations() { return record; }

int takeFault(FileOperation kind, const std::string& hostPath) {
  ++operations;
  if (recording) record.push_back(RecordedOperation{kind, hostPath});
  return (failAt != 0 && operations == failAt) ? failWith : 0;
}

}  // namespace host
