// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows host layer's own ways: paths taken as the BBS writes them, the
// builder's scratch file gone once closed, its temporary index gone unless
// kept, files shared with the BBS while open, a file replaced once another
// program closes it, a replaced file keeping its spelling, and paths past
// MAX_PATH.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/file.h"
#include "host/path.h"
#include "tests/test_support.h"

namespace {

TEST(WindowsPath, TakenAsWritten) {
  EXPECT_EQ(host::hostPath("C:\\FBB\\System/wp\\WP.SYS"), "C:\\FBB\\System/wp\\WP.SYS");
  EXPECT_EQ(host::hostPath("\\fbb\\init.srv"), "\\fbb\\init.srv");
  EXPECT_EQ(host::hostPath(""), ".");
  struct Case {
    const char* path;
    const char* parent;
  } cases[] = {
      {"C:\\FBB\\WP\\WP.SYS", "C:\\FBB\\WP"}, {"C:\\WP.SYS", "C:\\"},   {"C:WP.SYS", "C:"},
      {"\\WP.SYS", "\\"},                     {"WP.SYS", "."},          {"wp/wp.sys", "wp"},
      {"D:\\FBB\\WP\\\\WP.SYS", "D:\\FBB\\WP"}, {"C:\\FBB/WP/WP.SYS", "C:\\FBB/WP"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::parentDirectory(c.path), c.parent) << c.path;
}

// "/" separates as "\\" does, also in a path on the current drive that holds
// no "\\" at all (which Wine alone would take for one of its host's).
TEST(WindowsFile, SlashesSeparateAsBackslashesDo) {
  wptest::TempDir dir;
  ASSERT_TRUE(wptest::writeFile(dir / "MAIL.IN", "old\r\n"));
  std::string slashed = dir / "MAIL.IN";
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  const std::string onThisDrive = slashed.substr(slashed.find(':') + 1);  // "/.../MAIL.IN"
  ASSERT_EQ(onThisDrive.find('\\'), std::string::npos);
  char drive[MAX_PATH] = {};
  ASSERT_GT(::GetCurrentDirectoryA(MAX_PATH, drive), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryA(dir.path().substr(0, 3).c_str()));  // the tree's own drive
  host::File f;
  EXPECT_EQ(host::openFile(f, onThisDrive, host::Access::kReadWrite), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(host::openFile(f, slashed, host::Access::kRead), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(host::openFile(f, onThisDrive + ".none", host::Access::kRead), host::kFileNotFound);
  ::SetCurrentDirectoryA(drive);
}

TEST(WindowsFile, TheScratchFileGoesWhenClosed) {
  wptest::TempDir dir;
  host::File f;
  ASSERT_EQ(host::createScratchFile(f, dir.path(), "NDXBUILD", ".SWP"), host::kOk);
  EXPECT_EQ(host::writeAt(f, 4096, "x", 1), host::kOk);
  std::vector<std::string> names = wptest::listFolder(dir.path());
  ASSERT_EQ(names.size(), 1u);  // Windows shows it until it is closed
  EXPECT_EQ(names[0], "NDXBUILD." + std::to_string(::GetCurrentProcessId()) + ".SWP");
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_TRUE(wptest::listFolder(dir.path()).empty());
}

// The builder's temporary index: gone should the run end before it is whole
// (the system closes a killed process's files the same way), there once kept.
TEST(WindowsFile, TheTemporaryIndexGoesUnlessKept) {
  wptest::TempDir dir;
  const std::string path = dir.path() + "\\WP_SYS.NDX.tmp";
  host::File f;
  ASSERT_EQ(host::createNewTransientHostFile(f, path), host::kOk);
  EXPECT_EQ(host::writeNext(f, "entries", 7), host::kOk);
  EXPECT_EQ(wptest::listFolder(dir.path()), std::vector<std::string>{"WP_SYS.NDX.tmp"});
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_TRUE(wptest::listFolder(dir.path()).empty());

  ASSERT_EQ(host::createNewTransientHostFile(f, path), host::kOk);
  EXPECT_EQ(host::writeNext(f, "entries", 7), host::kOk);
  EXPECT_EQ(host::keepFile(f), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(wptest::readFile(path), "entries");
  EXPECT_EQ(host::renameHostFile(path, dir.path() + "\\WP_SYS.NDX"), host::kOk);
  EXPECT_EQ(wptest::listFolder(dir.path()), std::vector<std::string>{"WP_SYS.NDX"});
}

// A server that has the index open for a query holds up its replacing only
// until it closes it.
TEST(WindowsFile, AFileOpenElsewhereIsReplacedOnceClosed) {
  wptest::TempDir dir;
  ASSERT_TRUE(wptest::writeFile(dir / "WP_SYS.NDX", "old"));
  ASSERT_TRUE(wptest::writeFile(dir / "WP_SYS.NDX.tmp", "new"));
  HANDLE reader = ::CreateFileA((dir / "WP_SYS.NDX").c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread closer([reader] {
    ::Sleep(300);
    ::CloseHandle(reader);
  });
  EXPECT_EQ(host::renameHostFile(dir / "WP_SYS.NDX.tmp", dir / "WP_SYS.NDX"), host::kOk);
  closer.join();
  EXPECT_EQ(wptest::readFile(dir / "WP_SYS.NDX"), "new");
  EXPECT_EQ(wptest::listFolder(dir.path()), std::vector<std::string>{"WP_SYS.NDX"});
}

// While the server has a file open, the BBS may read and write it.
TEST(WindowsFile, OpenFilesAreShared) {
  wptest::TempDir dir;
  ASSERT_TRUE(wptest::writeFile(dir / "MAIL.IN", "old\r\n"));
  host::File mail;
  ASSERT_EQ(host::openFile(mail, dir / "MAIL.IN", host::Access::kReadWrite), host::kOk);
  EXPECT_EQ(host::writeAt(mail, 5, "new\r\n", 5), host::kOk);
  EXPECT_EQ(wptest::readFile(dir / "MAIL.IN"), "old\r\nnew\r\n");  // another reader sees it
  HANDLE other = ::CreateFileA((dir / "MAIL.IN").c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  EXPECT_TRUE(::WriteFile(other, "X", 1, &wrote, nullptr));
  ::CloseHandle(other);
  char first = 0;
  size_t got = 0;
  EXPECT_EQ(host::readAt(mail, 0, &first, 1, got), host::kOk);
  EXPECT_EQ(first, 'X');
  EXPECT_EQ(host::closeFile(mail), host::kOk);
}

// A file replaced by rename keeps the spelling it has on disk.
TEST(WindowsFile, AReplacedFileKeepsItsSpelling) {
  wptest::TempDir dir;
  ASSERT_TRUE(wptest::writeFile(dir / "wp_sys.ndx", "old"));
  ASSERT_TRUE(wptest::writeFile(dir / "WP_SYS.NDX.tmp", "new"));
  EXPECT_EQ(host::renameHostFile(dir / "WP_SYS.NDX.tmp", dir / "WP_SYS.NDX"), host::kOk);
  EXPECT_EQ(wptest::listFolder(dir.path()), std::vector<std::string>{"wp_sys.ndx"});
  EXPECT_EQ(wptest::readFile(dir / "wp_sys.ndx"), "new");
}

// The longest index path the builder takes is 259 characters, its
// temporary file 263: both work, past MAX_PATH.
TEST(WindowsFile, PathsPastMaxPath) {
  wptest::TempDir dir;
  std::string folder = dir.path() + "\\" + std::string(248 - dir.path().size() - 1, 'w');
  ASSERT_EQ(folder.size(), 248u);
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  const std::string index = folder + "\\WP_SYS.NDX";
  host::File f;
  ASSERT_EQ(host::createHostFile(f, index + ".tmp"), host::kOk);
  EXPECT_EQ(host::writeNext(f, "entries", 7), host::kOk);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(host::renameHostFile(index + ".tmp", index), host::kOk);
  ASSERT_EQ(host::openFile(f, index, host::Access::kRead), host::kOk);
  int64_t size = 0;
  EXPECT_EQ(host::fileSize(f, size), host::kOk);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(host::closeFile(f), host::kOk);
  EXPECT_EQ(host::deleteHostFile(index), host::kOk);
}

}  // namespace
