// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// DIRSERV: started by the BBS once per message addressed to WP, with the path of
// the message file. Answers queries with a reply appended to the BBS's import
// file, or appends update records to fbb.wp. Prints nothing while it works.
// A run that ends with status 0 after reading the message deletes the message
// file; a failure and the configuration alarm leave it for the sysop.
//
// Exit status: 0 for every ordinary end; otherwise the failure rule's number.
#include <string>
#include <string_view>

#include "formats/bbs_profile.h"

namespace dirserv {

// The server's three kinds of work (reply.h, update_intake.h,
// auto_update_intake.h), or none.
enum class ServerMode { kQuery, kUpdate, kAutoUpdate, kNone };

// The mode an upper-cased subject line asks for.
ServerMode chooseMode(std::string_view subject);

// The run as the BBS starts it: the build's own BBS profile, fbb.conf named
// by the environment.
int runDirserv(int argc, char** argv);

// The same beside the BBS `profile` describes, with `fbbConfVariable` the
// value of its fbb.conf variable ("" when not set).
int runDirserv(int argc, char** argv, const formats::BbsProfile& profile, const std::string& fbbConfVariable);

}  // namespace dirserv
