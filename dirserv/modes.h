#pragma once
// The server's three kinds of work, each run with the message file open at
// its first body line and the configuration read. Each reads the body to its
// end and closes the message file.

#include <string_view>

namespace dirserv {

enum class ServerMode { kQuery, kUpdate, kAutoUpdate, kNone };

// The mode an upper-cased subject line asks for.
ServerMode chooseMode(std::string_view subject);

// Answers the query keys with one reply message appended to the import file.
void composeReply();
// Takes in "WP UPDATE" lines as records appended to fbb.wp.
void takeInUpdates();
// Takes in "WP AUTO-UPDATE" lines as records appended to fbb.wp.
void takeInAutoUpdates();

}  // namespace dirserv
