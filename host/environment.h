// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <string>

namespace host {

// The value of the process's environment variable `name`: "" when it is not set.
std::string environmentValue(const char* name);

}  // namespace host
