// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The import file's lock, as the BBS keeps it: while a program writes the
// import file, or the BBS takes it in, a file of the import file's name with
// its extension replaced by (or, without one, extended with) "lck" stands
// beside it. Whoever finds it waits; a lock older than an hour is left over
// from a program that died holding it, and is removed.
#include <cstdint>
#include <string>
#include <string_view>

#include "dirserv/failure.h"
#include "formats/bbs_profile.h"

namespace dirserv {

// Compatibility: the BBS's lock rules, a minute's wait and an hour's age.
constexpr int kLockWaitSeconds = 60;
constexpr int64_t kStaleLockSeconds = 3600;

// The lock's path for an import file path: "MAIL.IN" gives "MAIL.LCK" where
// the BBS spells it so (lockCaseFollowsName: small letters when the name has
// any) and "MAIL.lck" where it always writes small ones, "mail.in" gives
// "mail.lck", "import" gives "import.lck". An import file whose extension is
// "lck" already keeps it and gets ".lck" appended, so that its lock is never
// the file itself.
std::string lockPathOf(std::string_view importPath, const formats::BbsProfile& profile);

struct ImportLock {
  std::string path;      // as the report names it
  std::string hostPath;  // the file this run created
  bool held = false;
};

// Takes the lock of `importPath`: created new, never opened when it is
// there; a lock of another program is waited for, looking once a second for
// up to 60 seconds, and then fails with 5 naming the lock. Any other failure
// to create it names the import file, which cannot be written there either.
Failure takeImportLock(const std::string& importPath, const formats::BbsProfile& profile, ImportLock& lock);

// Removes the lock when this run holds it. A lock that cannot be removed is
// left for the BBS's one-hour rule; it changes nothing of the run's end.
void releaseImportLock(ImportLock& lock);

}  // namespace dirserv
