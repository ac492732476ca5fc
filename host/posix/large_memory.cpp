// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/large_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace host {
namespace {

// The large page of the hosts we know (x86-64 and arm64 with 4 KB pages).
constexpr uintptr_t kLargePage = uintptr_t{2} << 20;

}  // namespace

void* reserveMemory(size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX - kLargePage) return nullptr;
  // Mapped one large page longer, so that a stretch aligned to large pages
  // can be kept and the ends around it given back.
  size_t mapped = bytes + kLargePage;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(p);
  uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
  if (aligned > start) ::munmap(p, aligned - start);
  // The tail is given back from the page after the room: munmap takes only
  // a page-aligned start, and one refused would keep the tail mapped.
  uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  uintptr_t tail = (aligned + bytes + page - 1) & ~(page - 1);
  uintptr_t end = start + mapped;
  if (end > tail) ::munmap(reinterpret_cast<void*>(tail), end - tail);
#ifdef MADV_HUGEPAGE
  // Only advice: without it (or where refused) the pages are ordinary ones.
  ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void releaseMemory(void* base, size_t bytes) {
  if (base != nullptr) ::munmap(base, bytes);
}

}  // namespace host
