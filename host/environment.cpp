// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/environment.h"

#include <cstdlib>

namespace host {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace host
