// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The Windows host's own error mapping, shared by its sources.
#include <string>

namespace host {

// The DOS number for a failed Windows call's error code. Windows' codes
// below 100 are DOS's own and are kept; a full disk is a failed write; a
// name the file system refuses keeps its code; anything else is `fallback`.
int dosErrorFromSystem(unsigned long code, int fallback);

// Whether a host folder exists (an empty folder is the current one).
bool folderExists(const std::string& hostFolder);

}  // namespace host
