// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The server's three kinds of work, each run with the message file open at
// its first body line and the configuration read. Each reads the body to its
// end and closes the message file; a failure comes back as soon as it happens.
#include <string>
#include <string_view>

#include "dirserv/config.h"
#include "dirserv/failure.h"
#include "dirserv/wp_database.h"
#include "formats/bbs_profile.h"
#include "host/text_file.h"

namespace dirserv {

enum class ServerMode { kQuery, kUpdate, kAutoUpdate, kNone };

// The mode an upper-cased subject line asks for.
ServerMode chooseMode(std::string_view subject);

// Answers the query keys with one reply message appended to the import file.
Failure answerQuery(host::TextFile& message, const std::string& headerLine, const Config& config, WpFiles& wp);
// Takes in "WP UPDATE" lines as records appended to fbb.wp.
Failure takeInUpdates(host::TextFile& message, WpFiles& wp);
// Takes in "WP AUTO-UPDATE" lines as records appended to fbb.wp.
Failure takeInAutoUpdates(host::TextFile& message, WpFiles& wp);

}  // namespace dirserv
