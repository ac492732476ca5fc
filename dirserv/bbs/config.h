// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The server's configuration: three values from the BBS's init.srv, read once
// per run before the mode's work.
//
//  configuration line 1  -> bbsCallsign     (cut before its first ".")
//  configuration line 5  -> wpDirectory     (+ "\" unless it ends in one, + "WP\")
//  configuration line 14 -> importFilePath  (as read)
//
// A configuration line is one that is neither empty nor begins with "#". The
// two path lines, 5 and 14, are taken without their trailing blanks and tabs.
//
// The Linux BBS has no init.srv but fbb.conf, tried after both init.srv where
// the BBS has one (formats::BbsProfile), and read as the BBS reads it,
// defaults included (dirserv/bbs/bbs_conf.h):
//  callsign -> bbsCallsign    (cut before its first ".")
//  data     -> wpDirectory    (+ "/" unless it ends in one, + "wp/")
//  import   -> importFilePath
#include <optional>
#include <string>
#include <string_view>

#include "dirserv/failure.h"
#include "formats/bbs_profile.h"

namespace dirserv {

struct Config {
  std::string bbsCallsign;
  std::string wpDirectory;  // ends in its separator (unless cut to 255 characters)
  std::string importFilePath;
  // Not of the files above: the folder the server was started from, ending
  // in its separator ("" when not known), where dirserv.ini is looked for
  // when the WP directory has none.
  std::string serverFolder;
};

// Reads "init.srv" from the current folder, else "\fbb\init.srv", else the
// profile's fbb.conf (formats::fbbConfPath of `fbbConfVariable`, the value of
// its environment variable). None, and no failure, when no file opens: the
// run then ends with the alarm. A file that ends before its 14th
// configuration line, or a fbb.conf without a callsign, is a failed read (100)
// whose detail says what it lacks.
Result<std::optional<Config>> readConfiguration(const formats::BbsProfile& profile,
                                                std::string_view fbbConfVariable);

}  // namespace dirserv
