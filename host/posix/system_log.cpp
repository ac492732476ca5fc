// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/system_log.h"

#include <syslog.h>

#include <string>

namespace host {
namespace {
SystemLogHook logHook = nullptr;
}  // namespace

void systemLog(const char* identity, std::string_view line) {
  if (logHook != nullptr) {
    logHook(identity, line);
    return;
  }
  const std::string text(line);
  // Opened and closed around the line: the programs log at most once a run.
  ::openlog(identity, LOG_PID, LOG_USER);
  ::syslog(LOG_ERR, "%s", text.c_str());
  ::closelog();
}

void setSystemLogHook(SystemLogHook hook) { logHook = hook; }

}  // namespace host
