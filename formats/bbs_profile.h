// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The conventions of the BBS the programs run beside, as data: the BBS for
// DOS and Windows and the Linux BBS write their files differently, and each
// build serves its own (ownBbsProfile), while a test may hand in either.
//
//                        kDosBbs                 kLinuxBbs
//  a bare LF ends a line no (only a CR does)     yes
//  the import lock       "LCK" for a name with   always "lck"
//                        no small letters
//  record layout         194/108 always          told from the files; own
//                                                width this machine's time_t
//  configuration         init.srv, then          the same, then fbb.conf
//                        \fbb\init.srv
//  the builder's paths   upper-cased, "\WP.SYS"  as given, "/wp.sys"
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace formats {

struct BbsProfile {
  const char* name;  // "dos" or "linux", for reports of tests
  // Whether an LF without a CR before it ends a text line the programs read.
  bool bareLfEndsLine;
  // Whether the import file's lock is spelled "LCK" when the import file's
  // name has no small letters ("MAIL.LCK" for "MAIL.IN"), else always "lck".
  bool lockCaseFollowsName;
  // The width in bytes (4 or 8) of the times this BBS keeps when nothing in
  // its files tells otherwise.
  size_t ownTimeWidth;
  // Whether BBS builds of both widths exist, so that each run tells the layout
  // from the files (formats/layout_choice.h); when false, ownTimeWidth is the
  // layout whatever the files hold.
  bool layoutFromDatabase;
  // Whether the BBS keeps its configuration in fbb.conf, tried when neither
  // init.srv opens.
  bool hasFbbConf;
  // Whether the index builder names its files as this system spells them
  // (the folder as given, "/wp.sys"), rather than as DOS does (the folder
  // upper-cased, "\WP.SYS").
  bool systemSpelledPaths;
};

// Compatibility: the BBS for DOS and Windows ends lines only at CR, spells its
// lock as its documentation does and always writes 194- and 108-byte records.
inline constexpr BbsProfile kDosBbs{"dos", false, true, 4, false, false, false};
// Compatibility: the Linux BBS writes bare LF line ends, spells its lock "lck"
// (a lock spelled otherwise would not keep it out) and keeps times as the
// machine's time_t, 32-bit builds existing beside 64-bit ones; its files are
// named in lower case, with "/".
inline constexpr BbsProfile kLinuxBbs{"linux", true, false, sizeof(std::time_t), true, true, true};

// The BBS of the build: kDosBbs on Windows, kLinuxBbs elsewhere.
const BbsProfile& ownBbsProfile();

// The configuration files, tried in this order.
inline constexpr const char* kLocalInitSrv = "init.srv";
inline constexpr const char* kRootInitSrv = "\\fbb\\init.srv";
// The environment variable the Linux BBS sets for itself and the servers it
// starts, naming its fbb.conf, and the file it reads without one.
inline constexpr const char* kFbbConfVariable = "FBBCONF";
inline constexpr const char* kDefaultFbbConf = "/etc/ax25/fbb/fbb.conf";

// The fbb.conf to read when neither init.srv opens, given the value of
// kFbbConfVariable ("" when it is not set): that value when not empty, else
// kDefaultFbbConf; "" for a BBS without fbb.conf.
std::string fbbConfPath(const BbsProfile& profile, std::string_view variable);

}  // namespace formats
