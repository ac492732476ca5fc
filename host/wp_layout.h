#pragma once
// Which record layout the BBS of this host writes in its WP files (wp.sys and
// fbb.wp): that of 32-bit times (194- and 108-byte records) or of 64-bit
// times (202 and 112). See formats/record_layout.h.
#include <cstddef>

namespace host {

struct WpTimeWidth {
  // The width in bytes (4 or 8) of the times a BBS built for this machine keeps.
  size_t own;
  // Whether BBS builds of both widths run on this host, so that each run tells
  // the layout from the records of wp.sys, `own` serving when they cannot tell.
  // When false, `own` is the layout, whatever wp.sys holds.
  bool fromDatabase;
};

// POSIX: {sizeof(time_t), true}: the Linux BBS keeps times as this machine's
// time_t (8 bytes on 64-bit machines, 4 on 32-bit ones), builds for the
// 32-bit layout exist too. Windows must return {4, false}: the BBS for
// Windows always writes 194- and 108-byte records.
WpTimeWidth wpTimeWidth();

}  // namespace host
