// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/system_log.h"

namespace host {
namespace {
SystemLogHook logHook = nullptr;
}  // namespace

// The BBS for Windows is watched on its console; its servers log nowhere else.
void systemLog(const char* identity, std::string_view line) {
  if (logHook != nullptr) logHook(identity, line);
}

void setSystemLogHook(SystemLogHook hook) { logHook = hook; }

}  // namespace host
