// SPDX-License-Identifier: GPL-2.0-or-later
// What the import file's lock needs of the host: a file created only when it
// is not there (in any spelling), deleted, its age, and a wait a test can take.
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "host/dos_error.h"
#include "host/fault.h"
#include "host/file.h"
#include "host/wait.h"
#include "tests/test_support.h"
#if WP_POSIX_HOST
#include <sys/time.h>
#include <unistd.h>
#endif

namespace {

std::vector<int> waits;
void takeWait(int milliseconds) { waits.push_back(milliseconds); }

TEST(LockFileTest, CreatedNewOnlyWhenNotThereInAnySpelling) {
  wptest::TempDir dir;
  host::File f;
  ASSERT_EQ(host::createNewFile(f, dir / "MAIL.LCK"), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  host::File again;
  EXPECT_EQ(host::createNewFile(again, dir / "MAIL.LCK"), host::kFileExists);
  EXPECT_EQ(host::createNewFile(again, dir / "mail.lck"), host::kFileExists);
  EXPECT_FALSE(host::isOpen(again));
  EXPECT_EQ(again.path, dir / "MAIL.LCK");  // the spelling that is there
  EXPECT_EQ(host::createNewFile(again, dir / "missing/MAIL.LCK"), host::kPathNotFound);
  EXPECT_EQ(wptest::listFolder(dir.path()), std::vector<std::string>{"MAIL.LCK"});
}

TEST(LockFileTest, DeletedAndAged) {
  wptest::TempDir dir;
  const std::string path = dir / "mail.lck";
  int64_t age = -1;
  EXPECT_EQ(host::fileAgeSeconds(path, age), host::kFileNotFound);
  ASSERT_TRUE(wptest::writeFile(path, ""));
  ASSERT_EQ(host::fileAgeSeconds(path, age), host::kOk);
  EXPECT_LE(age, 5);
#if !WP_POSIX_HOST
  ASSERT_TRUE(wptest::setWrittenAgo(path, 7200));
#else
  struct timeval then[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
  ASSERT_EQ(::utimes(path.c_str(), then), 0);
#endif
  ASSERT_EQ(host::fileAgeSeconds(path, age), host::kOk);
  EXPECT_GE(age, 7200);
  EXPECT_LE(age, 7205);

  EXPECT_EQ(host::deleteHostFile(path), host::kOk);
  EXPECT_FALSE(wptest::fileExists(path));
  EXPECT_EQ(host::deleteHostFile(path), host::kFileNotFound);
  EXPECT_EQ(host::deleteHostFile(dir / "missing/mail.lck"), host::kPathNotFound);
  // Through the fault seam like every file operation.
  ASSERT_TRUE(wptest::writeFile(path, ""));
  host::injectFault(1, EACCES);
  EXPECT_EQ(host::deleteHostFile(path), host::kAccessDenied);
  host::injectFault(0, 0);
  EXPECT_TRUE(wptest::fileExists(path));
}

TEST(LockFileTest, AHookTakesTheWait) {
  host::setSleepHook(takeWait);
  host::sleepMilliseconds(1000);
  host::sleepMilliseconds(1000);
  host::setSleepHook(nullptr);
  EXPECT_EQ(waits, (std::vector<int>{1000, 1000}));
  host::sleepMilliseconds(1);  // the host's own wait returns
}

#if WP_POSIX_HOST  // symbolic links
// A link under a name that is made new counts as a file that is there, and is
// never followed: the builder's scratch file then takes the next name.
TEST(LockFileTest, ALinkUnderTheNameIsNeverFollowed) {
  wptest::TempDir dir;
  const std::string victim = dir / "victim";
  ASSERT_TRUE(wptest::writeFile(victim, "kept"));
  ASSERT_EQ(::symlink(victim.c_str(), (dir / "new.lck").c_str()), 0);
  host::File f;
  EXPECT_EQ(host::createNewHostFile(f, dir / "new.lck"), host::kFileExists);
  const std::string planted = dir / ("NDXBUILD." + std::to_string(::getpid()) + ".SWP");
  ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
  ASSERT_EQ(host::createScratchFile(f, dir.path(), "NDXBUILD", ".SWP"), host::kOk);
  EXPECT_EQ(host::writeAt(f, 0, "blocks", 6), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(wptest::readFile(victim), "kept");
  EXPECT_EQ(wptest::listFolder(dir.path()), (std::vector<std::string>{planted.substr(planted.rfind('/') + 1), "new.lck", "victim"}));
}
#endif

}  // namespace
