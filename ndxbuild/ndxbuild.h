#pragma once
// NDXBUILD: reads wp.sys from the WP directory given as the one argument and
// writes the sorted callsign index wp_sys.ndx beside it.
//
// Exit statuses: 1 after a complete run; 0 for the usage text and every fatal
// end; 255 when the block store cannot start.

namespace ndxbuild {

// The longest argument the 260-byte path buffers take with "\WP_SYS.NDX".
constexpr unsigned kMaxArgument = 248;

int runNdxbuild(int argc, char** argv);

// Test seam: returns the builder's module state to that of a new process, for
// tests that run it in-process and end a run through an exit hook
// (host/console.h). The program never calls it.
void resetBuilder();

}  // namespace ndxbuild
