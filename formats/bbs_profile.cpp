// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/bbs_profile.h"

namespace formats {

const BbsProfile& ownBbsProfile() {
#if defined(_WIN32)
  return kDosBbs;
#else
  return kLinuxBbs;
#endif
}

std::string fbbConfPath(const BbsProfile& profile, std::string_view variable) {
  if (!profile.hasFbbConf) return "";
  if (!variable.empty()) return std::string(variable);
  return kDefaultFbbConf;
}

}  // namespace formats
