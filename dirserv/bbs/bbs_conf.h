// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The Linux BBS's fbb.conf, read as the BBS reads it: "keyword = value" lines,
// "#" comments. Shared by the server and any tool that must find the BBS's
// files the way the server does.
//
// A key is known by its first four letters, without regard to case ("call",
// "data", "impo"): "callsign", "call" and "CALLSIGN" are one key. A key shorter
// than four letters is none of these ("cal" is not "call"; the BBS has short
// keys of its own, such as "pg"). A later line wins over an earlier one. Keys
// and values lose their surrounding blanks; a line without "=" is passed over;
// an empty value is a value.
//
// A missing `data` or `import` takes the BBS's own default (what its
// configuration tool lists when fbb.conf leaves them out); the import default
// is fixed, not under `data`:
//   data   -> /var/ax25/fbb
//   import -> /var/ax25/fbb/mail/mail.in
#include <string>

#include "dirserv/failure.h"
#include "formats/bbs_profile.h"

namespace dirserv {

struct BbsConf {
  bool hasCallsign = false;
  std::string callsign;  // the value as written (e.g. "QX0BBS.#NCA.CA.USA.NOAM")
  std::string data;      // the data folder, default applied
  std::string import;    // the import file, default applied
};

// Reads the fbb.conf at `path` (host path as the host layer takes it), its
// lines ended as `profile` ends them; a failure names the path.
Result<BbsConf> readBbsConf(const std::string& path, const formats::BbsProfile& profile);

}  // namespace dirserv
