// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The system log, where a sysop looks for what went wrong while nobody
// watched: on POSIX syslog(3) (journalctl -t <identity> shows it), elsewhere
// nothing.
#include <string_view>

namespace host {

// One line (without its "\n") as an error of the program named `identity`.
void systemLog(const char* identity, std::string_view line);

// Test seam: while set, the lines go to the hook instead, on every host.
// The programs never set one. Null removes it.
using SystemLogHook = void (*)(const char* identity, std::string_view line);
void setSystemLogHook(SystemLogHook hook);

}  // namespace host
