#pragma once
// The import file's lock, as the BBS keeps it: while a program writes the
// import file, or the BBS takes it in, a file of the import file's name with
// its extension replaced by (or, without one, extended with) "lck" stands
// beside it. Whoever finds it waits; a lock older than an hour is left over
// from a program that died holding it, and is removed.
#include <cstdint>
#include <string>
#include <string_view>

namespace dirserv {

constexpr int kLockWaitSeconds = 60;
constexpr int64_t kStaleLockSeconds = 3600;

// The lock's path for an import file path: "MAIL.IN" gives "MAIL.LCK" where
// the host's BBS spells it so (small letters when the name has any) and
// "MAIL.lck" where it always writes small ones, "mail.in" gives "mail.lck",
// "import" gives "import.lck". An import file whose extension is "lck"
// already keeps it and gets ".lck" appended, so that its lock is never the
// file itself.
std::string lockPathOf(std::string_view importPath);

// Takes the lock of importFilePath: created new, never opened when it is
// there; a lock of another program is waited for, looking once a second for
// up to 60 seconds, and then ends the run by the failure rule with 5 naming
// the lock. Any other failure to create it ends the run by the rule as well,
// naming the import file, which cannot be written there either.
void takeImportLock();

// Removes the lock when this run holds it. A lock that cannot be removed is
// left for the BBS's one-hour rule; it changes nothing of the run's end.
void releaseImportLock();

}  // namespace dirserv
