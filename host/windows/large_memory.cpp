// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/large_memory.h"

#include <windows.h>

namespace host {

// Committed memory: Windows backs its pages only when they are first touched.
// Large pages would need a privilege the programs do not ask for.
void* reserveMemory(size_t bytes) {
  if (bytes == 0) return nullptr;
  return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releaseMemory(void* base, size_t) {
  if (base != nullptr) ::VirtualFree(base, 0, MEM_RELEASE);
}

}  // namespace host
