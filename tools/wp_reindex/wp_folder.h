// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The folder wp-reindex hands ndxbuild: the BBS's WP folder, the one holding
// wp.sys, found as the server finds it or named on the command line. Beside
// the Linux BBS it is named as fbb.conf names folders (<data>/wp); beside the
// BBS for DOS and Windows as init.srv does (<system folder>\WP).
#include <string>

#include "formats/bbs_profile.h"

namespace wp_reindex {

// The WP folder of a BBS data folder (the system folder of init.srv's line 5
// beside the BBS for DOS and Windows), as the server makes it.
std::string wpFolderOf(const std::string& data, const formats::BbsProfile& bbs);

// The WP folder a command-line argument names: the folder itself when it
// holds wp.sys (the WP folder, as ndxbuild takes it), else the WP folder of
// the data folder it is; without the separators it ends in (a root keeps its own).
std::string wpFolderOfArgument(const std::string& folder, const formats::BbsProfile& bbs);

// The BBS's WP folder as the server finds it: from the Linux BBS's fbb.conf
// (`fbbConfVariable`, the value of $FBBCONF, else /etc/ax25/fbb/fbb.conf), or
// beside the BBS for DOS and Windows from init.srv (the current folder's,
// else \fbb\init.srv). "" when it cannot be found, with the line to print
// in `failureLine`.
std::string wpFolderOfBbs(const formats::BbsProfile& bbs, const std::string& fbbConfVariable,
                          std::string& failureLine);

}  // namespace wp_reindex
