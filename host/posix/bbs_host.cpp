#include "host/bbs_host.h"

#include <cstdlib>

namespace host {

bool bareLfEndsLine() { return true; }

bool lockExtensionFollowsName() { return false; }

std::string bbsConfPath() {
  // The BBS itself defines this variable, for itself and the servers it starts.
  const char* named = std::getenv("FBBCONF");
  if (named != nullptr && *named != '\0') return named;
  return "/etc/ax25/fbb/fbb.conf";
}

}  // namespace host
