// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS error numbers the host layer reports, from real host failures where
// they can be had and from the errno mapping otherwise.
#include "host/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/file.h"
#include "tests/test_support.h"
#if WP_POSIX_HOST
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

TEST(DosError, MappingFromOpenErrors) {
  wptest::TempDir dir;
  const std::string inFolder = dir / "missing.sys";
  const std::string noFolder = dir / "nofolder/missing.sys";
  struct Case {
    int err;
    const std::string& path;
    int dos;
  } cases[] = {
      {ENOENT, inFolder, host::kFileNotFound}, {ENOENT, noFolder, host::kPathNotFound},
      {ENOTDIR, inFolder, host::kPathNotFound}, {EMFILE, inFolder, host::kTooManyOpenFiles},
      {ENFILE, inFolder, host::kTooManyOpenFiles}, {EACCES, inFolder, host::kAccessDenied},
      {EPERM, inFolder, host::kAccessDenied},    {EROFS, inFolder, host::kAccessDenied},
      {EISDIR, inFolder, host::kAccessDenied},   {ENOSPC, inFolder, host::kWriteFault},
  };
  for (const Case& c : cases) EXPECT_EQ(host::dosErrorFromOpen(c.err, c.path.c_str()), c.dos) << c.err;
}

TEST(DosError, MissingFileOrFolder) {
  wptest::TempDir dir;
  ASSERT_TRUE(wptest::writeFile(dir / "plain", "x"));
  ::mkdir((dir / "folder").c_str(), 0755);
  host::File f;
  EXPECT_EQ(host::openFile(f, dir / "WP.SYS", host::Access::kRead), host::kFileNotFound);
  EXPECT_EQ(host::openFile(f, dir / "NOFOLDER\\WP.SYS", host::Access::kReadWrite), host::kPathNotFound);
  EXPECT_EQ(host::openFile(f, dir / "plain\\WP.SYS", host::Access::kRead), host::kPathNotFound);
  EXPECT_EQ(host::createFile(f, dir / "NOFOLDER\\FBB.WP"), host::kPathNotFound);
  // A folder is no file: opening or creating one is refused.
  EXPECT_EQ(host::openFile(f, dir / "folder", host::Access::kRead), host::kAccessDenied);
  EXPECT_EQ(host::createFile(f, dir / "folder"), host::kAccessDenied);
  EXPECT_FALSE(host::isOpen(f));
}

#if WP_POSIX_HOST  // resource limits
TEST(DosError, TooManyOpenFiles) {
  wptest::TempDir dir;
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", "x"));
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<host::File> files(100);
  int result = host::kOk;
  for (host::File& f : files) {
    result = host::openFile(f, dir / "wp.sys", host::Access::kRead);
    if (result != host::kOk) break;
  }
  for (host::File& f : files) {
    if (host::isOpen(f)) host::closeFile(f);
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(result, host::kTooManyOpenFiles);
}
#endif

#if WP_POSIX_HOST  // set-uid
TEST(DosError, AccessDenied) {
  wptest::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", "x"));
  ASSERT_EQ(::chmod((dir / "wp.sys").c_str(), 0600), 0);
  ::mkdir((dir / "locked").c_str(), 0555);
  if (!wptest::nobodyCanAccess(dir.path(), X_OK)) GTEST_SKIP() << "an unprivileged user cannot reach the temp folder";
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod((dir / "wp.sys").c_str(), 0), 0);
  }
  wptest::ChildOptions unprivileged;
  unprivileged.unprivileged = true;
  wptest::ChildResult r = wptest::runInChild(
      [&]() {
        host::File f;
        int code = 0;
        if (host::openFile(f, dir / "WP.SYS", host::Access::kRead) != host::kAccessDenied) code |= 1;
        if (host::openFile(f, dir / "WP.SYS", host::Access::kReadWrite) != host::kAccessDenied) code |= 2;
        if (host::createFile(f, dir / "LOCKED\\NEW.TXT") != host::kAccessDenied) code |= 4;
        return code;
      },
      unprivileged);
  EXPECT_EQ(r.status, 0) << "failed checks, as bits: " << r.status;
}
#endif

#if WP_POSIX_HOST  // /dev/full and /proc
TEST(DosError, FailedWriteAndRead) {
  host::File full;
  ASSERT_EQ(host::openHostFile(full, "/dev/full", host::Access::kReadWrite), host::kOk);
  EXPECT_EQ(host::writeNext(full, "abc", 3), host::kWriteFault);
  EXPECT_EQ(host::writeAt(full, 0, "abc", 3), host::kWriteFault);
  host::closeFile(full);

  // The process's own memory file refuses reads at the unmapped address 0.
  host::File mem;
  if (host::openHostFile(mem, "/proc/self/mem", host::Access::kRead) != host::kOk) {
    GTEST_SKIP() << "/proc/self/mem cannot be opened here";
  }
  char buf[16];
  size_t got = 99;
  EXPECT_EQ(host::readAt(mem, 0, buf, sizeof buf, got), host::kReadFault);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(host::readNext(mem, buf, sizeof buf, got), host::kReadFault);
  host::closeFile(mem);
}
#endif

// Every operation on a file that is not open gives 103: never opened, failed
// to open, or closed already.
TEST(DosError, OperationsOnAFileThatIsNotOpen) {
  wptest::TempDir dir;
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", "x"));
  host::File never;
  host::File failed;
  EXPECT_EQ(host::openFile(failed, dir / "missing", host::Access::kRead), host::kFileNotFound);
  host::File closed;
  ASSERT_EQ(host::openFile(closed, dir / "wp.sys", host::Access::kReadWrite), host::kOk);
  EXPECT_EQ(host::closeFile(closed), host::kOk);

  for (host::File* f : {&never, &failed, &closed}) {
    char buf[4];
    size_t got = 7;
    int64_t size = 7;
    EXPECT_EQ(host::readAt(*f, 0, buf, sizeof buf, got), host::kFileNotOpen);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(host::readNext(*f, buf, sizeof buf, got), host::kFileNotOpen);
    EXPECT_EQ(host::writeAt(*f, 0, "ab", 2), host::kFileNotOpen);
    EXPECT_EQ(host::writeNext(*f, "ab", 2), host::kFileNotOpen);
    EXPECT_EQ(host::fileSize(*f, size), host::kFileNotOpen);
    EXPECT_EQ(host::truncateFile(*f, 0), host::kFileNotOpen);
    EXPECT_EQ(host::closeFile(*f), host::kFileNotOpen);
  }
  EXPECT_EQ(wptest::readFile(dir / "wp.sys"), "x");
}

// Raw bytes both ways, positioned and sequential, and creating empties a file.
TEST(File, RawBytesPositionsAndSizes) {
  wptest::TempDir dir;
  const std::string raw("\r\n\x1a\0\xff" "end", 8);
  ASSERT_TRUE(wptest::writeFile(dir / "data.bin", "old contents that are longer"));
  host::File f;
  ASSERT_EQ(host::createFile(f, dir / "DATA.BIN"), host::kOk);
  int64_t size = -1;
  EXPECT_EQ(host::fileSize(f, size), host::kOk);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(host::writeNext(f, raw.data(), raw.size()), host::kOk);
  EXPECT_EQ(host::writeAt(f, 20, "Z", 1), host::kOk);
  EXPECT_EQ(host::fileSize(f, size), host::kOk);
  EXPECT_EQ(size, 21);
  char buf[32] = {};
  size_t got = 0;
  EXPECT_EQ(host::readAt(f, 0, buf, sizeof buf, got), host::kOk);
  EXPECT_EQ(got, 21u);
  EXPECT_EQ(std::string(buf, raw.size()), raw);
  EXPECT_EQ(host::readAt(f, 21, buf, sizeof buf, got), host::kOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(host::truncateFile(f, 3), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(wptest::readFile(dir / "data.bin"), raw.substr(0, 3));

  ASSERT_EQ(host::openFile(f, dir / "Data.Bin", host::Access::kRead), host::kOk);
  EXPECT_EQ(host::readNext(f, buf, 2, got), host::kOk);
  EXPECT_EQ(std::string(buf, got), raw.substr(0, 2));
  EXPECT_EQ(host::readNext(f, buf, sizeof buf, got), host::kOk);
  EXPECT_EQ(std::string(buf, got), raw.substr(2, 1));
  EXPECT_EQ(host::readNext(f, buf, sizeof buf, got), host::kOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(host::closeFile(f), host::kOk);

  EXPECT_EQ(host::renameHostFile(dir / "data.bin", dir / "moved.bin"), host::kOk);
  EXPECT_EQ(wptest::listFolder(dir.path()), std::vector<std::string>{"moved.bin"});
  EXPECT_EQ(host::renameHostFile(dir / "data.bin", dir / "again.bin"), host::kFileNotFound);
}

}  // namespace
