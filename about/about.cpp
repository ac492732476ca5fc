// SPDX-License-Identifier: GPL-2.0-or-later
#include "about/about.h"

namespace about {

// WP_PACKAGE_VERSION comes from the build (CMakeLists.txt's project version),
// given to this file alone, so that a new version rebuilds nothing else.
const char* const kPackage = "wpservice";
const char* const kVersion = WP_PACKAGE_VERSION;

std::string versionText(std::string_view program) {
  std::string text(program);
  text += " (";
  text += kPackage;
  text += ") ";
  text += kVersion;
  text += "\nLicence: GPL-2.0-or-later (the GNU GPL, version 2 or any later version); no warranty.\n";
  return text;
}

}  // namespace about
