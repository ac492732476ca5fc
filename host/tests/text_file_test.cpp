// SPDX-License-Identifier: GPL-2.0-or-later
// Text lines as the BBS writes them: CR ends a line, an LF right after it
// belongs to that end, a bare LF ends one where the reader is told so,
// byte 26 ends the text, long lines are cut.
#include "host/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dos_error.h"
#include "tests/test_support.h"

namespace {

using Lines = std::vector<std::string>;

// Reads every line the file gives before its end, checking textAtEnd on the way.
Lines readAllLines(const std::string& path, bool bareLfEndsLine = false) {
  host::TextFile t;
  EXPECT_EQ(host::openText(t, path, bareLfEndsLine), host::kOk);
  Lines lines;
  for (int guard = 0; guard < 100000; ++guard) {
    bool atEnd = false;
    EXPECT_EQ(host::textAtEnd(t, atEnd), host::kOk);
    if (atEnd) break;
    std::string line;
    EXPECT_EQ(host::readLine(t, line), host::kOk);
    lines.push_back(line);
  }
  // Reading past the end is no failure and gives empty lines.
  for (int i = 0; i < 3; ++i) {
    std::string line = "stale";
    EXPECT_EQ(host::readLine(t, line), host::kOk);
    EXPECT_EQ(line, "");
    bool atEnd = false;
    EXPECT_EQ(host::textAtEnd(t, atEnd), host::kOk);
    EXPECT_TRUE(atEnd);
  }
  EXPECT_EQ(host::closeText(t), host::kOk);
  return lines;
}

// Each case gives the lines under the CR rule and, where they differ, the
// lines where a bare LF ends a line too.
TEST(TextFile, LineEnds) {
  const std::string cut255(255, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
    Lines withBareLf = {{"same"}};
  } cases[] = {
      {"empty file", "", {}},
      {"no end on the last line", "A", {"A"}},
      {"CR", "A\rB\r", {"A", "B"}},
      {"CR LF", "A\r\nB\r\n", {"A", "B"}},
      {"LF", "A\nB\n", {"A\nB\n"}, {"A", "B"}},
      {"lone LF", "A\nB\rC", {"A\nB", "C"}, {"A", "B", "C"}},
      {"mixed", "A\r\nB\nC\rD\n\r\nE", {"A", "B\nC", "D\n", "E"}, {"A", "B", "C", "D", "", "E"}},
      {"LF CR", "A\n\rB", {"A\n", "B"}, {"A", "", "B"}},
      {"LF before the first byte", "\nA\r", {"\nA"}, {"", "A"}},
      {"only the first LF belongs to the CR", "A\r\n\nB\r", {"A", "\nB"}, {"A", "", "B"}},
      {"CR CR LF", "A\r\r\nB", {"A", "", "B"}},
      {"empty lines", "\r\r\n\r", {"", "", ""}},
      {"byte 26 ends the text", std::string("A\rB\x1a" "C\rD\r", 9), {"A", "B"}},
      {"byte 26 first", std::string("\x1a" "A\r", 3), {}},
      {"byte 26 after CR", std::string("A\r\x1a\nB", 5), {"A"}},
      {"byte 26 after LF", std::string("A\n\x1a" "B", 4), {"A\n"}, {"A"}},
      {"NUL and high bytes are ordinary", std::string("A\0\xff\r", 4), {std::string("A\0\xff", 3)}},
      {"255 characters stay whole", cut255 + "\rB", {cut255, "B"}},
      {"256 are cut to 255", cut255 + "y\rB", {cut255, "B"}},
      {"the rest of a long line is skipped", cut255 + std::string(5000, 'z') + "\r\nB\r", {cut255, "B"}},
      {"a long line ended by LF", cut255 + "zz\nB\r", {cut255}, {cut255, "B"}},
      {"byte 26 in the skipped rest", cut255 + "zz\x1a" "B\r", {cut255}},
  };
  wptest::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir / "text.txt";
    ASSERT_TRUE(wptest::writeFile(path, c.bytes));
    const bool same = c.withBareLf == Lines{"same"};
    EXPECT_EQ(readAllLines(path, false), c.lines) << c.name;
    EXPECT_EQ(readAllLines(path, true), same ? c.lines : c.withBareLf) << c.name << " (bare LF ends)";
  }
}

// The Linux BBS's temporary file for a server: its command line and title end
// in a bare LF, the body lines in CR LF, and "\n/EX\n" closes it.
TEST(TextFile, TheLinuxBbsTemporaryFile) {
  wptest::TempDir dir;
  const std::string path = dir / "l_serv01.in";
  ASSERT_TRUE(wptest::writeFile(path, "SP WP < QX1ABC\nWP query\nQX2DEF\r\nQX3*\r\n\n/EX\n"));
  EXPECT_EQ(readAllLines(path, true), (Lines{"SP WP < QX1ABC", "WP query", "QX2DEF", "QX3*", "", "/EX"}));
}

// The LF of a CR LF pair still belongs to the CR when the two lie in different
// reads of the file, and a byte 26 is seen wherever a read ends.
TEST(TextFile, LineEndsAcrossReads) {
  wptest::TempDir dir;
  const std::string path = dir / "text.txt";
  for (size_t before = 4090; before <= 4100; ++before) {
    std::string bytes(before, 'a');
    bytes += "\r\nB\r";
    bytes += std::string(8192 - bytes.size() % 4096, 'c');
    bytes += "\x1a" "D\r";
    ASSERT_TRUE(wptest::writeFile(path, bytes));
    Lines lines = readAllLines(path);
    ASSERT_EQ(lines.size(), 3u) << before;
    EXPECT_EQ(lines[0], std::string(255, 'a'));
    EXPECT_EQ(lines[1], "B") << before;
    EXPECT_EQ(lines[2], std::string(255, 'c'));
  }
}

TEST(TextFile, UnopenedAndMissingFiles) {
  wptest::TempDir dir;
  host::TextFile t;
  EXPECT_EQ(host::openText(t, dir / "missing.txt", false), host::kFileNotFound);
  EXPECT_EQ(host::openText(t, dir / "nofolder/missing.txt", true), host::kPathNotFound);
  bool atEnd = false;
  std::string line;
  EXPECT_EQ(host::textAtEnd(t, atEnd), host::kFileNotOpen);
  EXPECT_EQ(host::readLine(t, line), host::kFileNotOpen);
  EXPECT_EQ(host::closeText(t), host::kFileNotOpen);
}

}  // namespace
