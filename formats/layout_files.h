// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The layout of a WP directory's files as every program tells it (the
// server, the builder and wpdump alike): wp.sys read through the host layer
// for formats/layout_choice.h, and fbb.wp's size taken when wp.sys tells
// nothing. What failed comes back with the layout, for each program to end
// by its own rule.
#include <string_view>

#include "formats/bbs_profile.h"
#include "formats/layout_choice.h"
#include "host/file.h"

namespace formats {

struct FilesLayout {
  LayoutChoice choice;
  // DOS error numbers, 0 for none: taking wp.sys's size or reading it; opening
  // fbb.wp (a missing one is none) or taking its size.
  int wpSysError = 0;
  int updateFileError = 0;
};

// wpSys: wp.sys open for reading (read from the start, its position kept), or
// null when there is none; updatesPath: fbb.wp beside it, DOS-style or as the
// host names it. With a BBS of one layout (profile.layoutFromDatabase false)
// nothing is read.
FilesLayout layoutOfFiles(host::File* wpSys, std::string_view updatesPath, const BbsProfile& profile);

}  // namespace formats
