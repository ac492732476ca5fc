#pragma once
// What differs between the BBS's releases for the hosts we build for: the
// Windows BBS keeps its configuration in init.srv and ends its text lines with
// CR LF; the Linux BBS has fbb.conf and writes some lines with a bare LF.
#include <string>

namespace host {

// Whether a bare LF ends a text line the server reads (host/text_file.h).
// POSIX: true. Windows: false (a line ends only at a CR).
bool bareLfEndsLine();

// The BBS configuration file read when neither init.srv opens: the file the
// environment variable FBBCONF names, which the BBS and the servers it starts
// share (when set and not empty), else "/etc/ax25/fbb/fbb.conf". "" when the host's BBS has none.
// POSIX: as described. Windows: "".
std::string bbsConfPath();

// Whether the import file's lock is spelled "LCK" when the import file's name
// has no small letters, as the DOS BBS's documentation writes it ("MAIL.LCK"
// for "MAIL.IN"). The Linux BBS always spells it "lck", and there the spelling
// decides which file it is: a lock spelled otherwise would not keep it out.
// POSIX: false. Windows: true.
bool lockExtensionFollowsName();

}  // namespace host
