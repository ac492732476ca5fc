// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The reply and the BBS's import file. The reply is composed line by line in
// memory and then appended in one write, under the import file's lock, so
// that the BBS never finds a reply cut short: when anything fails, the import
// file is left exactly as it was (or not there, when it was not), and what
// stood in it before is never changed, except that an end-of-file mark (byte
// 26) near its end gives way to the reply.
#include <cstdint>
#include <string>
#include <string_view>

#include "dirserv/failure.h"
#include "formats/bbs_profile.h"

namespace dirserv {

// How far from the end a byte 26 is looked for.
// Compatibility: the BBS's own window for the end mark of its import file.
constexpr int64_t kEndMarkWindow = 128;

// Adds `text`, cut to its first 255 characters, and CR LF to `reply` as one
// line. A CR, LF or byte 26 inside `text` is written as a blank, so that
// nothing taken from a message or a record can end the line or the message
// early.
void addReplyLine(std::string& reply, std::string_view text);

// Appends `reply` to the import file, creating the file when it does not
// exist, at the first byte 26 of its last 128 bytes when it holds one, else
// at its end; with the lock (import_lock.h) held from before the file is
// opened until after it is closed. A failure puts the file back as it was and
// removes the lock before it is returned.
Failure appendReply(const std::string& importPath, const std::string& reply, const formats::BbsProfile& profile);

}  // namespace dirserv
