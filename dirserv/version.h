// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace dirserv {

// Compatibility: the server's name and version as its banner and every reply
// have always given them; peers recognise the replies by it.
constexpr const char* kIdentification = "DIRSERV 1.7 - WP server for the BBS";

}  // namespace dirserv
