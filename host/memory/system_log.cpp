// SPDX-License-Identifier: GPL-2.0-or-later
// The memory host's system log: nothing leaves the process.
#include "host/system_log.h"

namespace host {
namespace {
SystemLogHook logHook = nullptr;
}  // namespace

void systemLog(const char* identity, std::string_view line) {
  if (logHook != nullptr) logHook(identity, line);
}

void setSystemLogHook(SystemLogHook hook) { logHook = hook; }

}  // namespace host
