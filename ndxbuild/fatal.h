// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The builder's three fatal ends, for what a run cannot go on from. Each ends
// the run's block store, removes its unfinished index, prints its closing
// line and ends the process.

namespace ndxbuild {

struct Run;

[[noreturn]] void failOutOfMemory(Run& run);
[[noreturn]] void failBlockLoad(Run& run);
[[noreturn]] void failFileAccess(Run& run);

// While it lives, every failed allocation ends `run` through failOutOfMemory;
// then the handler before it is back. A new handler takes no argument, so the
// run it ends is kept beside it, the one run of the process reached so.
class OutOfMemoryRoute {
 public:
  explicit OutOfMemoryRoute(Run& run);
  ~OutOfMemoryRoute();
  OutOfMemoryRoute(const OutOfMemoryRoute&) = delete;
  OutOfMemoryRoute& operator=(const OutOfMemoryRoute&) = delete;

 private:
  void (*previousHandler_)();
};

}  // namespace ndxbuild
