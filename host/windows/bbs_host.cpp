#include "host/bbs_host.h"

namespace host {

// The Windows BBS ends its text lines with CR LF and keeps its configuration
// in init.srv only.
bool bareLfEndsLine() { return false; }

std::string bbsConfPath() { return ""; }

bool lockExtensionFollowsName() { return true; }

}  // namespace host
