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

}  // namespace ndxbuild
