// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where one of the 27 runs of wp_sys.ndx lies, learnt from a few entries: the
// runs follow each other in a fixed order, so their bounds are found by binary
// search over that order. A run's keys that sort out of byte order (formats::
// keepsRunsJoined) lie at its end, so its last entry tells whether it has any.
#include <cstdint>

#include "dirserv/callsign/index_file.h"

namespace dirserv {

// The entries of one run: first to last, last < first when it has none (first
// is then where it would begin).
struct RunSpan {
  int32_t first = 0;
  int32_t last = -1;
};

Result<RunSpan> findRun(IndexFile& index, int run);

// Whether the whole index ascends: every run's last entry keeps the runs
// joined. One binary search per run, stopping at the first run that does not.
Result<bool> indexJoins(IndexFile& index);

}  // namespace dirserv
