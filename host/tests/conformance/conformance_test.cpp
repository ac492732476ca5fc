// SPDX-License-Identifier: GPL-2.0-or-later
// One table of host cases, built into one test binary per host (the POSIX
// host on real files, the memory host on its tree) and required to give the
// same results on both: what the fuzz harnesses find on the memory host
// holds for the programs on POSIX. Cases about the operating system itself
// (links, owners, permissions, limits, killed processes) stay in the POSIX
// host's own tests.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/dos_error.h"
#include "host/fault.h"
#include "host/file.h"
#include "host/large_memory.h"
#include "host/path.h"
#include "host/tests/conformance/tree.h"

namespace {

using conformance::fileBytes;
using conformance::listFolder;
using Names = std::vector<std::string>;

std::string backslashed(std::string p) {
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
}

class Conformance : public ::testing::Test {
 protected:
  void SetUp() override {
    root = conformance::freshRoot();
    ASSERT_FALSE(root.empty());
  }
  void TearDown() override {
    host::injectFault(0, 0);
    host::recordOperations(false);
  }
  std::string at(const std::string& name) const { return root + "/" + name; }
  std::string root;
};

TEST_F(Conformance, PathsMatchNamesWithoutRegardToCase) {
  ASSERT_TRUE(conformance::makeFolder(at("Fbb")));
  ASSERT_TRUE(conformance::makeFolder(at("Fbb/System")));
  ASSERT_TRUE(conformance::makeFolder(at("Fbb/System/WP")));
  ASSERT_TRUE(conformance::putFile(at("Fbb/System/WP/wp.sys"), "x"));
  ASSERT_TRUE(conformance::putFile(at("Fbb/init.srv"), "x"));
  ASSERT_TRUE(conformance::makeFolder(at("twins")));
  ASSERT_TRUE(conformance::makeFolder(at("twins/DATA")));
  ASSERT_TRUE(conformance::makeFolder(at("twins/data")));
  ASSERT_TRUE(conformance::putFile(at("twins/WP.SYS"), "U"));
  ASSERT_TRUE(conformance::putFile(at("twins/wp.sys"), "l"));
  ASSERT_TRUE(conformance::putFile(at("twins/Mixed.Name"), "m"));
  const std::string wpSys = at("Fbb/System/WP/wp.sys");
  struct Case {
    std::string dos;
    std::string host;
  } cases[] = {
      {root + "\\FBB\\SYSTEM\\WP\\WP.SYS", wpSys},
      {backslashed(root) + "\\fbb\\system\\wp\\wp.sys", wpSys},
      {"D:" + backslashed(root) + "\\FBB\\SYSTEM\\WP\\WP.SYS", wpSys},
      {"d:" + root + "/fBB/sYSTEM/wP/Wp.SyS", wpSys},
      {root + "\\\\FBB\\\\INIT.SRV", at("Fbb/init.srv")},
      {root + "\\FBB\\SYSTEM\\WP\\", at("Fbb/System/WP")},
      {root + "\\FBB\\SYSTEM\\WP\\WP_SYS.NDX", at("Fbb/System/WP/WP_SYS.NDX")},
      {root + "\\FBB\\NewDir\\WP.SYS", at("Fbb/NewDir/WP.SYS")},
      {root + "\\NOWHERE\\SYSTEM\\init.srv", at("NOWHERE/SYSTEM/init.srv")},
      {root + "\\twins\\DATA", at("twins/DATA")},
      {root + "\\twins\\data", at("twins/data")},
      {root + "\\TWINS\\WP.SYS", at("twins/WP.SYS")},
      {root + "\\TWINS\\wp.sys", at("twins/wp.sys")},
      {root + "\\twins\\MIXED.NAME", at("twins/Mixed.Name")},
      {"FBB\\SYSTEM\\WP\\WP.SYS", "Fbb/System/WP/wp.sys"},  // relative paths stay relative
      {"fbb/Init.Srv", "Fbb/init.srv"},
      {"", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(host::hostPath(c.dos), c.host) << c.dos;

  std::string folder, name;
  ASSERT_TRUE(host::hostFolderAndName(root + "\\FBB\\SYSTEM\\WP\\Wp.Sys", folder, name));
  EXPECT_EQ(folder, at("Fbb/System/WP/"));
  EXPECT_EQ(name, "Wp.Sys");
  EXPECT_FALSE(host::hostFolderAndName(root + "\\NOWHERE\\WP.SYS", folder, name));
}

// The DOS numbers of failing opens, creates, deletes, renames and ages.
TEST_F(Conformance, ErrorNumbers) {
  ASSERT_TRUE(conformance::putFile(at("plain"), "x"));
  ASSERT_TRUE(conformance::putFile(at("Lock.Lck"), ""));
  ASSERT_TRUE(conformance::makeFolder(at("folder")));
  int64_t age = 0;
  host::File f;
  struct Case {
    const char* what;
    std::function<int()> op;
    int dos;
  } cases[] = {
      {"open, missing file", [&] { return host::openFile(f, root + "\\WP.SYS", host::Access::kRead); }, 2},
      {"open, missing folder", [&] { return host::openFile(f, root + "\\NO\\WP.SYS", host::Access::kReadWrite); }, 3},
      {"open, through a file", [&] { return host::openFile(f, root + "\\plain\\WP.SYS", host::Access::kRead); }, 3},
      {"open, a folder to read", [&] { return host::openFile(f, root + "\\FOLDER", host::Access::kRead); }, 5},
      {"open, a folder to write", [&] { return host::openFile(f, root + "\\folder", host::Access::kReadWrite); }, 5},
      {"open host path, missing", [&] { return host::openHostFile(f, at("missing"), host::Access::kRead); }, 2},
      {"create, missing folder", [&] { return host::createFile(f, root + "\\NO\\FBB.WP"); }, 3},
      {"create, over a folder", [&] { return host::createFile(f, root + "\\folder"); }, 5},
      {"create new, there in another spelling", [&] { return host::createNewFile(f, root + "\\LOCK.LCK"); }, 80},
      {"create new, there", [&] { return host::createNewHostFile(f, at("plain")); }, 80},
      {"create new, a folder", [&] { return host::createNewHostFile(f, at("folder")); }, 80},
      {"create new, missing folder", [&] { return host::createNewFile(f, root + "\\NO\\MAIL.LCK"); }, 3},
      {"delete, missing", [&] { return host::deleteHostFile(at("missing")); }, 2},
      {"delete, missing folder", [&] { return host::deleteHostFile(at("no/missing")); }, 3},
      {"delete, a folder", [&] { return host::deleteHostFile(at("folder")); }, 5},
      {"rename, missing source", [&] { return host::renameHostFile(at("missing"), at("other")); }, 2},
      {"rename, into a missing folder", [&] { return host::renameHostFile(at("plain"), at("no/plain")); }, 3},
      {"rename, a file over a folder", [&] { return host::renameHostFile(at("plain"), at("folder")); }, 5},
      {"rename, a folder over a file", [&] { return host::renameHostFile(at("folder"), at("plain")); }, 3},
      {"age, missing", [&] { return host::fileAgeSeconds(at("missing"), age); }, 2},
      {"age, missing folder", [&] { return host::fileAgeSeconds(at("no/missing"), age); }, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.op(), c.dos) << c.what;
    EXPECT_FALSE(host::isOpen(f)) << c.what;
  }
  EXPECT_EQ(listFolder(root), (Names{"Lock.Lck", "folder", "plain"}));
  EXPECT_EQ(fileBytes(at("plain")), "x");
}

// Raw bytes both ways, positioned and sequential; creating empties a file;
// what a file opened for reading refuses.
TEST_F(Conformance, BytesPositionsAndSizes) {
  const std::string raw("\r\n\x1a\0\xff" "end", 8);
  ASSERT_TRUE(conformance::putFile(at("data.bin"), "old contents that are longer"));
  host::File f;
  ASSERT_EQ(host::createFile(f, root + "\\DATA.BIN"), host::kOk);
  int64_t size = -1;
  EXPECT_EQ(host::fileSize(f, size), host::kOk);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(host::writeNext(f, raw.data(), raw.size()), host::kOk);
  EXPECT_EQ(host::writeAt(f, 20, "Z", 1), host::kOk);  // the gap reads as zeros
  EXPECT_EQ(host::writeNext(f, "n", 1), host::kOk);    // on from where writeNext left off
  EXPECT_EQ(host::fileSize(f, size), host::kOk);
  EXPECT_EQ(size, 21);
  char buf[32] = {};
  size_t got = 0;
  EXPECT_EQ(host::readAt(f, 0, buf, sizeof buf, got), host::kOk);
  EXPECT_EQ(std::string(buf, got), raw + "n" + std::string(11, '\0') + "Z");
  EXPECT_EQ(host::readAt(f, 21, buf, sizeof buf, got), host::kOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(host::readAt(f, -1, buf, 1, got), host::kReadFault);
  EXPECT_EQ(host::writeAt(f, -1, "x", 1), host::kWriteFault);
  EXPECT_EQ(host::truncateFile(f, 3), host::kOk);
  EXPECT_EQ(host::truncateFile(f, -1), host::kWriteFault);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(fileBytes(at("data.bin")), raw.substr(0, 3));
  EXPECT_EQ(listFolder(root), Names{"data.bin"});

  ASSERT_EQ(host::openFile(f, root + "\\Data.Bin", host::Access::kRead), host::kOk);
  EXPECT_EQ(host::readNext(f, buf, 2, got), host::kOk);
  EXPECT_EQ(std::string(buf, got), raw.substr(0, 2));
  EXPECT_EQ(host::readNext(f, buf, sizeof buf, got), host::kOk);
  EXPECT_EQ(std::string(buf, got), raw.substr(2, 1));
  EXPECT_EQ(host::readNext(f, buf, sizeof buf, got), host::kOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(host::writeNext(f, "w", 1), host::kFileNotOpen);  // EBADF: not open for writing
  EXPECT_EQ(host::writeAt(f, 0, "w", 1), host::kFileNotOpen);
  EXPECT_EQ(host::truncateFile(f, 0), host::kWriteFault);     // EINVAL
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(fileBytes(at("data.bin")), raw.substr(0, 3));
}

// Every operation on a file that is not open gives 103: never opened, failed
// to open, or closed already.
TEST_F(Conformance, OperationsOnAFileThatIsNotOpen) {
  ASSERT_TRUE(conformance::putFile(at("wp.sys"), "x"));
  host::File never, failed, closed;
  EXPECT_EQ(host::openFile(failed, at("missing"), host::Access::kRead), host::kFileNotFound);
  ASSERT_EQ(host::openFile(closed, at("wp.sys"), host::Access::kReadWrite), host::kOk);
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
    EXPECT_EQ(host::keepFile(*f), host::kFileNotOpen);
    EXPECT_EQ(host::closeFile(*f), host::kFileNotOpen);
  }
  EXPECT_EQ(fileBytes(at("wp.sys")), "x");
}

// A file renamed over or deleted while open stays readable through the open
// file; the name then holds what was moved there.
TEST_F(Conformance, ReplacingAndDeletingOpenFiles) {
  ASSERT_TRUE(conformance::putFile(at("wp_sys.ndx"), "old"));
  ASSERT_TRUE(conformance::putFile(at("new.tmp"), "new"));
  host::File held;
  ASSERT_EQ(host::openHostFile(held, at("wp_sys.ndx"), host::Access::kRead), host::kOk);
  EXPECT_EQ(host::renameHostFile(at("new.tmp"), at("wp_sys.ndx")), host::kOk);
  EXPECT_EQ(host::renameHostFile(at("wp_sys.ndx"), at("wp_sys.ndx")), host::kOk);  // onto itself: nothing moves
  char buf[8];
  size_t got = 0;
  EXPECT_EQ(host::readAt(held, 0, buf, sizeof buf, got), host::kOk);
  EXPECT_EQ(std::string(buf, got), "old");
  EXPECT_EQ(host::closeFile(held), host::kOk);
  EXPECT_EQ(listFolder(root), Names{"wp_sys.ndx"});
  EXPECT_EQ(fileBytes(at("wp_sys.ndx")), "new");

  ASSERT_EQ(host::openHostFile(held, at("wp_sys.ndx"), host::Access::kReadWrite), host::kOk);
  EXPECT_EQ(host::deleteHostFile(at("wp_sys.ndx")), host::kOk);
  EXPECT_EQ(host::writeAt(held, 3, "er", 2), host::kOk);
  EXPECT_EQ(host::readAt(held, 0, buf, sizeof buf, got), host::kOk);
  EXPECT_EQ(std::string(buf, got), "newer");
  EXPECT_EQ(host::closeFile(held), host::kOk);
  EXPECT_TRUE(listFolder(root).empty());

  // Two names of one file: renaming one over the other leaves both.
  ASSERT_TRUE(conformance::putFile(at("one"), "1"));
  EXPECT_EQ(host::renameHostFile(at("one"), at("./one")), host::kOk);
  EXPECT_EQ(fileBytes(at("one")), "1");
  host::removeHostFileQuietly(at("one"));

  // removeHostFileQuietly is quiet; deleteFileFollowingLinks deletes as deleteHostFile does.
  host::removeHostFileQuietly(at("missing"));
  ASSERT_TRUE(conformance::putFile(at("MAIL.lck"), ""));
  EXPECT_EQ(host::deleteFileFollowingLinks(at("MAIL.lck")), host::kOk);
  EXPECT_EQ(host::deleteFileFollowingLinks(at("MAIL.lck")), host::kFileNotFound);
  EXPECT_EQ(host::linkTargetPath(at("wp_sys.ndx")), at("wp_sys.ndx"));
}

// The builder's files: the temporary index is named only when kept, never
// over a name taken meanwhile; the swap file has no name at all.
TEST_F(Conformance, TransientAndScratchFiles) {
  if (!conformance::hasUnnamedFiles(root)) GTEST_SKIP() << "this file system has no unnamed files";
  host::File f;
  ASSERT_EQ(host::createNewTransientHostFile(f, at("WP_SYS.NDX.tmp")), host::kOk);
  EXPECT_EQ(host::writeNext(f, "entries", 7), host::kOk);
  EXPECT_TRUE(listFolder(root).empty());
  EXPECT_EQ(host::keepFile(f), host::kOk);
  EXPECT_EQ(host::keepFile(f), host::kOk);  // kept already
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(fileBytes(at("WP_SYS.NDX.tmp")), "entries");

  ASSERT_EQ(host::createNewTransientHostFile(f, at("gone.tmp")), host::kOk);
  EXPECT_EQ(host::writeNext(f, "entries", 7), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(listFolder(root), Names{"WP_SYS.NDX.tmp"});

  ASSERT_EQ(host::createNewTransientHostFile(f, at("taken.tmp")), host::kOk);
  ASSERT_TRUE(conformance::putFile(at("taken.tmp"), "someone else's"));
  EXPECT_EQ(host::keepFile(f), host::kWriteFault);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(fileBytes(at("taken.tmp")), "someone else's");

  ASSERT_EQ(host::createNewTransientHostFile(f, at("no/index.tmp")), host::kPathNotFound);
  ASSERT_EQ(host::createScratchFile(f, root, "NDXBUILD", ".SWP"), host::kOk);
  EXPECT_EQ(host::writeAt(f, 65280, "b", 1), host::kOk);
  int64_t size = 0;
  EXPECT_EQ(host::fileSize(f, size), host::kOk);
  EXPECT_EQ(size, 65281);
  EXPECT_EQ(listFolder(root), (Names{"WP_SYS.NDX.tmp", "taken.tmp"}));
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(host::createScratchFile(f, at("no"), "NDXBUILD", ".SWP"), host::kPathNotFound);
}

TEST_F(Conformance, FileAges) {
  ASSERT_TRUE(conformance::putFile(at("mail.lck"), ""));
  ASSERT_TRUE(conformance::putFile(at("old.lck"), ""));
  ASSERT_TRUE(conformance::ageFile(at("old.lck"), 7200));
  int64_t age = -1;
  EXPECT_EQ(host::fileAgeSeconds(at("mail.lck"), age), host::kOk);
  EXPECT_GE(age, 0);
  EXPECT_LE(age, 5);
  EXPECT_EQ(host::fileAgeSeconds(at("old.lck"), age), host::kOk);
  EXPECT_GE(age, 7200);
  EXPECT_LE(age, 7205);
}

// The fault seam: each kind of operation takes part in the count, reports its
// own failure, and nothing of the failed operation takes place.
TEST_F(Conformance, FaultsOfEveryOperationKind) {
  ASSERT_TRUE(conformance::putFile(at("wp.sys"), "0123456789"));
  auto openRw = [&](host::File& f) { return host::openFile(f, root + "\\WP.SYS", host::Access::kReadWrite); };
  char buf[4];
  size_t got = 0;
  int64_t size = 0;
  struct Case {
    const char* name;
    int err;
    int dos;
    bool needsOpenFile;
    std::function<int(host::File&)> op;
  } cases[] = {
      {"open, missing", ENOENT, host::kFileNotFound, false, openRw},
      {"open, too many", EMFILE, host::kTooManyOpenFiles, false, openRw},
      {"open, denied", EACCES, host::kAccessDenied, false, openRw},
      {"open, full", ENOSPC, host::kWriteFault, false, openRw},
      {"create", EROFS, host::kAccessDenied, false, [&](host::File& f) { return host::createFile(f, root + "\\NEW.TXT"); }},
      {"create new", EACCES, host::kAccessDenied, false,
       [&](host::File& f) { return host::createNewFile(f, root + "\\NEW.TXT"); }},
      {"create transient", EACCES, host::kAccessDenied, false,
       [&](host::File& f) { return host::createNewTransientHostFile(f, at("NEW.TXT")); }},
      {"readNext", EIO, host::kReadFault, true, [&](host::File& f) { return host::readNext(f, buf, 4, got); }},
      {"readAt", EACCES, host::kAccessDenied, true, [&](host::File& f) { return host::readAt(f, 0, buf, 4, got); }},
      {"writeNext", ENOSPC, host::kWriteFault, true, [&](host::File& f) { return host::writeNext(f, "ab", 2); }},
      {"writeAt", EIO, host::kWriteFault, true, [&](host::File& f) { return host::writeAt(f, 0, "ab", 2); }},
      {"fileSize", EIO, host::kReadFault, true, [&](host::File& f) { return host::fileSize(f, size); }},
      {"truncate", EIO, host::kWriteFault, true, [&](host::File& f) { return host::truncateFile(f, 0); }},
      {"close", EIO, host::kWriteFault, true, [&](host::File& f) { return host::closeFile(f); }},
      {"rename", EACCES, host::kAccessDenied, false,
       [&](host::File&) { return host::renameHostFile(at("wp.sys"), at("NEW.TXT")); }},
      {"delete", EROFS, host::kAccessDenied, false, [&](host::File&) { return host::deleteHostFile(at("wp.sys")); }},
  };
  for (const Case& c : cases) {
    host::File f;
    if (c.needsOpenFile) {
      ASSERT_EQ(openRw(f), host::kOk);
    }
    host::injectFault(1, c.err);
    EXPECT_EQ(c.op(f), c.dos) << c.name;
    EXPECT_EQ(host::fileOperationCount(), 1) << c.name;
    host::injectFault(0, 0);
    if (c.needsOpenFile) {
      EXPECT_EQ(host::isOpen(f), std::strcmp(c.name, "close") != 0) << c.name;
    }
    if (host::isOpen(f)) host::closeFile(f);
    EXPECT_EQ(fileBytes(at("wp.sys")), "0123456789") << c.name;
    EXPECT_EQ(listFolder(root), Names{"wp.sys"}) << c.name;
  }
}

// What the record of operations shows for one short run of work: the kinds
// and the host paths, the DOS path's name as given.
TEST_F(Conformance, RecordedOperations) {
  ASSERT_TRUE(conformance::makeFolder(at("wp")));
  ASSERT_TRUE(conformance::putFile(at("wp/WP.SYS"), "0123456789"));
  host::recordOperations(true);
  host::injectFault(0, 0);
  host::File f;
  char buf[4];
  size_t got = 0;
  int64_t size = 0;
  ASSERT_EQ(host::openFile(f, root + "\\WP\\wp.sys", host::Access::kRead), host::kOk);
  EXPECT_EQ(host::readNext(f, buf, 4, got), host::kOk);
  EXPECT_EQ(host::fileSize(f, size), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  ASSERT_EQ(host::createNewFile(f, root + "\\WP\\Lock"), host::kOk);
  EXPECT_EQ(host::writeAt(f, 0, "x", 1), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(host::renameHostFile(at("wp/Lock"), at("wp/lock2")), host::kOk);
  EXPECT_EQ(host::deleteHostFile(at("wp/lock2")), host::kOk);
  EXPECT_EQ(host::openFile(f, root + "\\WP\\MISSING", host::Access::kRead), host::kFileNotFound);

  using K = host::FileOperation;
  const std::string wp = at("wp/");
  const std::vector<std::pair<K, std::string>> expected = {
      {K::kOpen, wp + "wp.sys"}, {K::kRead, wp + "WP.SYS"},   {K::kSize, wp + "WP.SYS"},
      {K::kClose, wp + "WP.SYS"}, {K::kCreate, wp + "Lock"},  {K::kWrite, wp + "Lock"},
      {K::kClose, wp + "Lock"},  {K::kRename, wp + "lock2"},  {K::kDelete, wp + "lock2"},
      {K::kOpen, wp + "MISSING"},
  };
  std::vector<std::pair<K, std::string>> seen;
  for (const host::RecordedOperation& op : host::recordedOperations()) seen.emplace_back(op.kind, op.path);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(host::fileOperationCount(), static_cast<long>(expected.size()));
}

TEST_F(Conformance, MemoryPieces) {
  EXPECT_EQ(host::reserveMemory(0), nullptr);
  const size_t bytes = size_t{3} << 20;
  auto* p = static_cast<unsigned char*>(host::reserveMemory(bytes));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[bytes - 1], 0);
  p[bytes / 2] = 1;
  host::releaseMemory(p, bytes);
  host::releaseMemory(nullptr, bytes);
}

}  // namespace
