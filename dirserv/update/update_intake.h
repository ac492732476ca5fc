// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The WP UPDATE intake, run with the message file open at its first body line
// (update_intake.cpp tells the lines it takes). It reads the body to its end
// and closes the message file; a failure comes back as soon as it happens.
#include "dirserv/bbs/bbs_files.h"
#include "dirserv/failure.h"
#include "host/text_file.h"

namespace dirserv {

// Takes in "WP UPDATE" lines as records appended to fbb.wp.
Failure takeInUpdates(host::TextFile& message, WpFiles& wp);

}  // namespace dirserv
