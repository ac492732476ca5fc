#pragma once
// The builder's three fatal ends. Each ends the block store, removes the
// unfinished index, prints its closing line and exits with status 0.

namespace ndxbuild {

[[noreturn]] void failOutOfMemory();
[[noreturn]] void failBlockLoad();
[[noreturn]] void failFileAccess();

// Routes every failed allocation of the builder to failOutOfMemory.
void installOutOfMemoryHandler();

}  // namespace ndxbuild
