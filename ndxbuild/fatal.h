// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The builder's three fatal ends, for what a run cannot go on from. A stage
// that meets one returns it, after the line of its own that names what
// failed; runNdxbuild alone closes the run for it (its closing line, the
// block store ended, the unfinished index removed) and gives status 0.

namespace ndxbuild {

enum class FatalEnd {
  kNone,         // the stage went through
  kOutOfMemory,  // "\n\nOut of memory\n\n"
  kBlockLoad,    // "Unable to load block\n"
  kFileAccess,   // "Failure opening or accessing file\n"
};

}  // namespace ndxbuild
