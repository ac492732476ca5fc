// SPDX-License-Identifier: GPL-2.0-or-later
// What only the Windows build shows, run as the BBS runs the programs: the
// failures Windows makes for real (a file another program holds without
// sharing, a read-only database, a folder that is not there, names the file
// system refuses), the console's text mode, and init.srv at the root of the
// current drive.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tests/wp_bytes.h"

namespace {

using wpbytes::Station;

const std::string kDirserv = std::string(WP_BIN_DIR) + "/dirserv";
const std::string kNdxbuild = std::string(WP_BIN_DIR) + "/ndxbuild";

const std::string kMessage = "SP WP < Q1XYZ $12345_Q1XYZ\r\nquery\r\nQ1AA\r\n/EX\r\n";

const std::vector<Station> kStations = {
    {"Q1AA", "Q9BBS.MA.USA.NOAM", "Al", "02134", "Boston"},
    {"Q2XY", "Q2BBS", "Xavier", "10001", "New York"},
};

std::string backslashed(std::string p) {
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
}

class WindowsHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(dir_.path().substr(1, 1), ":") << "a temporary folder with a drive";
    wptest::makeDirs(dir_ / "system/wp");
    wptest::makeDirs(dir_ / "mail");
    wptest::writeFile(dir_ / "system/wp/wp.sys", wpbytes::wpSysBytes(kStations));
    wptest::writeFile(dir_ / "system/wp/wp_sys.ndx", wpbytes::indexOf(kStations));
    wptest::writeFile(dir_ / "msg.txt", kMessage);
    writeConfig(dir_ / "init.srv", backslashed(dir_ / "MAIL/MAIL.IN"));
  }

  // `trailing` ends both path lines, as an editor may leave them.
  void writeConfig(const std::string& where, const std::string& importFile, const std::string& trailing = "") {
    std::string text = "QX0BBS.#NCA\r\n2\r\n3\r\n4\r\n" + backslashed(dir_ / "SYSTEM") + trailing + "\r\n";
    for (int n = 6; n <= 13; ++n) text += std::to_string(n) + "\r\n";
    wptest::writeFile(where, text + importFile + trailing + "\r\n");
  }

  wptest::ChildResult run() {
    wptest::ChildOptions inTree;
    inTree.workingDirectory = dir_.path();
    return wptest::runProgram(kDirserv, {"msg.txt"}, inTree);
  }

  // A failed run: the number as status and in a one-line report naming the file.
  static void expectFailure(const wptest::ChildResult& r, int status, const std::string& file) {
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_NE(r.err.find(std::to_string(status)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }

  std::string reply() { return wptest::fileBytes(dir_ / "mail/MAIL.IN"); }

  wptest::TempDir dir_;
};

// Another program holds the file open and shares it with no one: a sharing
// violation, 32, whichever file it is; nothing is written after it.
TEST_F(WindowsHost, AFileHeldWithoutSharingIs32) {
  for (const char* held : {"system/wp/wp.sys", "system/wp/wp_sys.ndx", "mail/MAIL.IN"}) {
    SCOPED_TRACE(held);
    std::string path = dir_ / held;
    wptest::writeFile(dir_ / "mail/MAIL.IN", "");
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    wptest::ChildResult r = run();
    ::CloseHandle(h);
    std::string name = held;
    expectFailure(r, 32, name.substr(name.find_last_of('/') + 1));
    EXPECT_EQ(reply().find("Q1AA @"), std::string::npos);
  }
  wptest::ChildResult r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(reply().find("On 950615 Q1AA @ Q9BBS.MA.USA.NOAM zip 02134 Al Boston\r\n"), std::string::npos);
}

// Another program (the BBS, a backup) holds wp.sys and the index open for
// reading and shares them only for reading: the server, which only reads
// them, still answers.
TEST_F(WindowsHost, AQueryWhileAnotherProgramHoldsWpSysSharingOnlyReading) {
  for (const char* held : {"system/wp/wp.sys", "system/wp/wp_sys.ndx"}) {
    SCOPED_TRACE(held);
    wptest::writeFile(dir_ / "mail/MAIL.IN", "");
    // A callsign through the index and a search over wp.sys; a run that
    // answers deletes its message.
    wptest::writeFile(dir_ / "msg.txt", "SP WP < Q1XYZ $12345_Q1XYZ\r\nquery\r\nQ1AA\r\nNAME xavier\r\n/EX\r\n");
    std::string path = dir_ / held;
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    wptest::ChildResult r = run();
    ::CloseHandle(h);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(reply().find("On 950615 Q1AA @ Q9BBS.MA.USA.NOAM zip 02134 Al Boston\r\n"), std::string::npos);
    EXPECT_NE(reply().find(" Q2XY @ Q2BBS zip 10001 Xavier New York\r\n"), std::string::npos) << reply();
  }
}

// Blanks and tabs after INIT.SRV's path lines are no part of the paths.
TEST_F(WindowsHost, InitSrvPathLinesWithTrailingBlanks) {
  writeConfig(dir_ / "init.srv", backslashed(dir_ / "MAIL/MAIL.IN"), "  \t ");
  wptest::ChildResult r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(reply().find("On 950615 Q1AA @ Q9BBS.MA.USA.NOAM zip 02134 Al Boston\r\n"), std::string::npos);
}

// The server opens wp.sys and the index for reading only: read-only files
// answer.
TEST_F(WindowsHost, AReadOnlyDatabaseAnswers) {
  const std::string wpSys = dir_ / "system/wp/wp.sys";
  const std::string index = dir_ / "system/wp/wp_sys.ndx";
  ASSERT_TRUE(::SetFileAttributesA(wpSys.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::SetFileAttributesA(index.c_str(), FILE_ATTRIBUTE_READONLY));
  wptest::ChildResult r = run();
  ::SetFileAttributesA(wpSys.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::SetFileAttributesA(index.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(reply().find("On 950615 Q1AA @ Q9BBS.MA.USA.NOAM zip 02134 Al Boston\r\n"), std::string::npos);
}

// An import file under a folder that is not there: 3, and no folder is made.
// The builder on a missing folder gives its own lines and status 0.
TEST_F(WindowsHost, APathUnderAMissingFolderIs3) {
  writeConfig(dir_ / "init.srv", backslashed(dir_ / "NOFOLDER/MAIL.IN"));
  expectFailure(run(), 3, "NOFOLDER");
  EXPECT_FALSE(wptest::fileExists(dir_ / "NOFOLDER"));

  std::string missing = backslashed(dir_ / "nofolder/wp");
  wptest::ChildResult built = wptest::runProgram(kNdxbuild, {missing});
  EXPECT_EQ(built.status, 0);
  for (char& c : missing) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_NE(built.out.find("Unable to open " + missing + "\\WP.SYS for reading\n"), std::string::npos) << built.out;
}

// A name the file system refuses, or a device, fails to open with the
// system's number: never a crash, never a wait on the device.
TEST_F(WindowsHost, NamesTheFileSystemRefuses) {
  struct Case {
    const char* name;
    int status;
  } cases[] = {{"a<b.txt", 123}, {"what?.txt", 123}, {"NUL", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wptest::ChildOptions inTree;
    inTree.workingDirectory = dir_.path();
    wptest::ChildResult r = wptest::runProgram(kDirserv, {c.name}, inTree);
    expectFailure(r, c.status, c.name);
  }
}

// The console is in text mode: every line end reaches the console or a
// redirected file as CR LF, a bare "\r" stays a bare CR.
TEST_F(WindowsHost, TheConsoleWritesCrLfAndBareCr) {
  wptest::ChildResult usage = wptest::runProgram(kNdxbuild, {});
  EXPECT_EQ(usage.rawOut,
            "Improper usage\r\n"
            "WP Path must be supplied as an arguement\r\n"
            "Example: NDXGEN D:\\FBB\\SYSTEM\\WP\r\n");

  std::vector<Station> many;
  for (int i = 0; i < 150; ++i) many.push_back({"QX" + std::to_string(1000 + i), "", "", "", ""});
  wptest::writeFile(dir_ / "system/wp/wp.sys", wpbytes::wpSysBytes(many));
  wptest::ChildResult built = wptest::runProgram(kNdxbuild, {backslashed(dir_ / "system/wp")});
  EXPECT_EQ(built.status, 1);
  EXPECT_NE(built.rawOut.find("Records      100\rRecords      150\r\n"), std::string::npos) << built.rawOut;
  for (size_t at = built.rawOut.find('\n'); at != std::string::npos; at = built.rawOut.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && built.rawOut[at - 1] == '\r') << "a line end without CR at " << at;
  }

  // Neither the index nor a database to make one from: the failure report.
  ::DeleteFileA((dir_ / "system/wp/wp_sys.ndx").c_str());
  ::DeleteFileA((dir_ / "system/wp/wp.sys").c_str());
  wptest::ChildResult failed = run();
  EXPECT_EQ(failed.status, 2);
  ASSERT_GE(failed.rawErr.size(), 2u);
  EXPECT_EQ(failed.rawErr.substr(failed.rawErr.size() - 2), "\r\n");
}

// With no init.srv in the current folder, "\fbb\init.srv" is read from the
// root of the current drive: T:, which make test-windows gives the tests, so
// that no other test meets this configuration.
TEST_F(WindowsHost, InitSrvAtTheRootOfTheCurrentDrive) {
  if (!wptest::isFolder("T:\\")) GTEST_SKIP() << "no drive T: to use";
  const std::string config = "T:\\fbb\\init.srv";
  if (wptest::fileExists(config)) GTEST_SKIP() << "drive T: has a \\fbb\\init.srv";
  bool madeFolder = ::CreateDirectoryA("T:\\fbb", nullptr) != 0;
  const std::string work = "T:\\wp_test_" + std::to_string(::GetCurrentProcessId());
  ASSERT_TRUE(::CreateDirectoryA(work.c_str(), nullptr));
  wptest::writeFile(work + "\\msg.txt", wptest::fileBytes(dir_ / "msg.txt"));
  writeConfig(config, backslashed(dir_ / "MAIL/MAIL.IN"));
  wptest::ChildOptions onT;
  onT.workingDirectory = work;
  wptest::ChildResult r = wptest::runProgram(kDirserv, {"msg.txt"}, onT);
  ::DeleteFileA(config.c_str());
  if (madeFolder) ::RemoveDirectoryA("T:\\fbb");
  wptest::removeTree(work);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(reply().find("Q1AA @ Q9BBS.MA.USA.NOAM"), std::string::npos);
}

}  // namespace
