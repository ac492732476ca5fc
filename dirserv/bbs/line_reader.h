// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one way the server reads a text file line by line: the message, init.srv,
// fbb.conf and dirserv.ini alike, each line as host/text_file.h cuts it.
#include <optional>
#include <string>

#include "dirserv/failure.h"
#include "host/text_file.h"

namespace dirserv {

// The next line of `text`, none once the text has ended (its file's end, or a
// byte 26); a failure names the file as `name`.
Result<std::optional<std::string>> readTextLine(host::TextFile& text, const std::string& name);

}  // namespace dirserv
