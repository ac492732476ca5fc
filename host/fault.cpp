#include "host/fault.h"

namespace host {
namespace {
long operations = 0;
long failAt = 0;
int failWith = 0;
}  // namespace

void injectFault(long n, int err) {
  operations = 0;
  failAt = n;
  failWith = err;
}

long fileOperationCount() { return operations; }

int takeFault() {
  ++operations;
  return (failAt != 0 && operations == failAt) ? failWith : 0;
}

}  // namespace host
