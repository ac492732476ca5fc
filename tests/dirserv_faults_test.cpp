// SPDX-License-Identifier: GPL-2.0-or-later
// Every file operation of a whole server run failing in turn, through the host
// layer's fault seam, with each of several errors, each run in a child
// process: a query run and a run of each update intake, with the output file
// there before and not, and a query run with searches by field too (with the
// server's own dirserv.ini beside wp.sys). Each run must end with the number the failure rule
// gives for that operation and error, in a one-line report on stderr, or, for
// the failures handled in place, as the rule says. A failed query leaves the
// import file exactly as it was (or not there, when it was not); a failed
// intake leaves the earlier records of fbb.wp as they were, followed only by
// whole records of what a complete run writes. Every other file of the tree
// stays untouched, the message file stays after every failure, and the
// import file's lock is gone after every run.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dirserv/dirserv.h"
#include "host/fault.h"
#include "tests/test_support.h"
#include "tests/wp_bytes.h"

namespace {

using host::FileOperation;

enum class Mode { kQuery, kUpdate, kAutoUpdate };

struct Scenario {
  const char* name;
  Mode mode;
  bool outputThere;  // the import file (query) or fbb.wp (updates) exists before the run
  bool searches = false;  // query: searches by field among the callsign keys
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// Index order: record i is entry i.
const std::vector<wpbytes::Station> kStations = {
    {"Q0ABC", "Q0BBS.GBR.EU", "Bob", "SW1A", "London"},
    {"Q1AA", "Q9BBS.MA.USA.NOAM", "Al", "02134", "Boston"},
    {"Q1AB", "Q1BBS.NH.USA.NOAM", "", "", ""},
    {"Q1BBS", "Q1BBS.NH.USA.NOAM", "Hub", "03101", "Manchester"},
    {"Q2XY", "Q2BBS", "Xavier", "10001", "New York"},
};

const std::string kEarlierText = "SP Q1XYZ @ Q9BBS < QX0BBS\r\nWP Reply\r\nan earlier reply\r\n/EX\r\n";
const std::string kEarlierImport = kEarlierText + "\x1a";  // the reply takes the mark's place

std::string earlierUpdates() {
  std::string two(2 * 108, '\0');
  for (size_t i = 0; i < two.size(); ++i) two[i] = static_cast<char>('a' + i % 26);
  return two;
}

std::string message(const Scenario& s) {
  const std::string header = "SP WP @ QX0BBS < Q1XYZ\r\n";
  switch (s.mode) {
    case Mode::kQuery:
      return header + "query\r\nR:950615/0100Z @:Q9BBS.MA.USA.NOAM\r\nQ1AA\r\n" +
             (s.searches ? "NAME al\r\nAREA usa\r\n" : "") + "Q1ZZ\r\nQ1*\r\n" +
             (s.searches ? "@Q1BBS\r\nZIP 9*\r\n" : "") + "Q2XY<\r\n/EX\r\n";
    case Mode::kUpdate:
      return header + "WP UPDATE\r\nOn 950315 QX1ABC/U @ Q1BBS zip 94000 Jean Springfield\r\n" +
             "On 950316 QX2DEF/U @ QX2BBS.ABC zip ? Anne Lake\r\n";
    case Mode::kAutoUpdate:
      return header + "WP AUTO-UPDATE\r\nQX1ABC QTH Q1BBS On 950315 Expires 960315 Name Jean Zip 94000\r\n" +
             "QX2DEF-1 QTH QX2BBS.ABC On 950316 Expires 960316 Name Anne Zip ?\r\n";
  }
  return "";
}

std::string baseName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

// The failure rule's number for operation `kind` failing with `err`.
int expectedStatus(FileOperation kind, int err) {
  if (err == EMFILE) return 4;
  if (err == EACCES) return 5;
  if (err == ENOSPC) return 101;
  switch (kind) {  // EIO: the operation's own number
    case FileOperation::kOpen:
    case FileOperation::kCreate: return 5;
    case FileOperation::kRead:
    case FileOperation::kSize: return 100;
    default: return 101;
  }
}

const char* kindName(FileOperation kind) {
  switch (kind) {
    case FileOperation::kOpen: return "open";
    case FileOperation::kCreate: return "create";
    case FileOperation::kRead: return "read";
    case FileOperation::kWrite: return "write";
    case FileOperation::kSize: return "size";
    case FileOperation::kTruncate: return "truncate";
    case FileOperation::kClose: return "close";
    case FileOperation::kRename: return "rename";
    case FileOperation::kDelete: return "delete";
  }
  return "?";
}

// Whether `after` is what stood before followed by a cut of what a complete
// run writes, the cut falling at the end of a line or record.
bool wholeCutOf(const std::string& after, const std::string& kept, const std::string& complete, bool records) {
  if (after.size() < kept.size() || complete.compare(0, after.size(), after) != 0) return false;
  size_t added = after.size() - kept.size();
  if (records) return added % 108 == 0;
  return added == 0 || after.compare(after.size() - 2, 2, "\r\n") == 0;
}

class DirservFaults : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    const Scenario& s = GetParam();
    wp_ = tree_ / "system/wp";
    wptest::makeDirs(wp_);
    wptest::makeDirs(tree_ / "mail");
    std::string config = "# BBS configuration\r\n\r\nQX0BBS.#NCA.CA.USA.NOAM\r\n";
    for (int n = 2; n <= 13; ++n) config += (n == 5 ? wpbytes::dosPath(tree_ / "system") : "value" + std::to_string(n)) + "\r\n";
    config += wpbytes::dosPath(tree_ / "mail/mail.in") + "\r\n";
    wptest::writeFile(tree_ / "init.srv", config);
    wptest::writeFile(wp_ + "/wp.sys", wpbytes::wpSysBytes(kStations));
    wptest::writeFile(wp_ + "/wp_sys.ndx", wpbytes::indexOf(kStations));
    if (s.searches) wptest::writeFile(wp_ + "/dirserv.ini", "search_lines = 1\r\nreply_lines = 3\r\n");
    outputPath_ = s.mode == Mode::kQuery ? tree_ / "mail/mail.in" : wp_ + "/fbb.wp";
    if (s.outputThere) before_ = s.mode == Mode::kQuery ? kEarlierImport : earlierUpdates();
    kept_ = s.mode == Mode::kQuery ? kEarlierText : before_;
    if (!s.outputThere) kept_.clear();
    restoreOutput();
    others_ = otherFiles();
  }

  void restoreOutput() {
    if (GetParam().outputThere) {
      wptest::writeFile(outputPath_, before_);
    } else {
      ::unlink(outputPath_.c_str());
    }
  }

  // Every file of the tree but the output, the message and the lock, with its bytes.
  std::map<std::string, std::string> otherFiles() {
    std::map<std::string, std::string> files;
    for (const std::string& folder : {tree_.path(), tree_ / "mail", wp_}) {
      for (const auto& [name, print] : wptest::snapshot(folder)) {
        std::string path = folder + "/" + name;
        if (path != outputPath_ && path != messagePath() && path != lockPath()) files[path] = print;
      }
    }
    return files;
  }

  std::string messagePath() { return tree_ / "msg.txt"; }
  std::string lockPath() { return tree_ / "mail/mail.lck"; }

  // Runs the server in-process in a child, in the tree, with operation `n`
  // failing with `err` (n = 0: none); with `record`, the child prints the
  // operations of its run.
  wptest::ChildResult run(long n, int err, bool record = false) {
    wptest::writeFile(messagePath(), message(GetParam()));  // a run that ends well deletes it
    wptest::ChildOptions o;
    o.workingDirectory = tree_.path();
    return wptest::runInChild(
        [&]() {
          char program[] = "dirserv";
          char arg[] = "msg.txt";
          char* argv[] = {program, arg, nullptr};
          host::injectFault(n, err);
          host::recordOperations(record);
          int status = dirserv::runDirserv(2, argv);
          for (const host::RecordedOperation& op : host::recordedOperations()) {
            std::printf("%d %s\n", static_cast<int>(op.kind), op.path.c_str());
          }
          return status;
        },
        o);
  }

  wptest::TempDir tree_;
  std::string wp_;
  std::string outputPath_;
  std::string before_;  // the output file before each run ("" when it is not there)
  std::string kept_;    // what of it must stay
  std::map<std::string, std::string> others_;
};

TEST_P(DirservFaults, EveryOperationFailingWithEachError) {
  const Scenario& s = GetParam();
  const bool records = s.mode != Mode::kQuery;

  // The run without a fault: its operations, and what it writes.
  wptest::ChildResult clean = run(0, 0, true);
  ASSERT_EQ(clean.status, 0) << clean.err;
  ASSERT_EQ(clean.err, "");
  const std::string complete = wptest::fileBytes(outputPath_);
  ASSERT_TRUE(wholeCutOf(complete, kept_, complete, records));
  ASSERT_GT(complete.size(), kept_.size() + (records ? 108 : 6 * 2));
  if (s.searches) {
    ASSERT_NE(complete.find(" more stations not listed; "), std::string::npos) << complete;
  }
  std::vector<std::pair<FileOperation, std::string>> ops;
  std::istringstream lines(clean.out);
  for (std::string line; std::getline(lines, line);) {
    ops.emplace_back(static_cast<FileOperation>(std::stoi(line)), line.substr(line.find(' ') + 1));
  }
  std::set<FileOperation> kinds;
  for (const auto& op : ops) kinds.insert(op.first);
  std::set<FileOperation> wanted = {FileOperation::kOpen, FileOperation::kRead,  FileOperation::kSize,
                                    FileOperation::kWrite, FileOperation::kClose, FileOperation::kDelete};
  if (!s.outputThere || s.mode == Mode::kQuery) wanted.insert(FileOperation::kCreate);  // the lock is created
  for (FileOperation k : wanted) EXPECT_EQ(kinds.count(k), 1u) << "no " << kindName(k) << " in the run";
  EXPECT_EQ(kinds.count(FileOperation::kRename), 0u);
  EXPECT_FALSE(wptest::fileExists(messagePath())) << "a run that ended well left its message file";
  EXPECT_FALSE(wptest::fileExists(lockPath()));
  // A fault on init.srv in the current folder sends the server to the root's,
  // which must not be there for that case to mean what it says.
  const bool noRootConfig = !wptest::fileExists("/fbb") && !wptest::fileExists("/FBB");

  std::map<std::string, int> seen;  // outcomes, for the summary below
  for (int err : {EIO, ENOSPC, EACCES, EMFILE}) {
    for (size_t i = 0; i < ops.size(); ++i) {
      const auto& [kind, path] = ops[i];
      const std::string name = baseName(path);
      SCOPED_TRACE(std::string(std::strerror(err)) + " on operation " + std::to_string(i + 1) + ", " +
                   kindName(kind) + " " + path);
      restoreOutput();
      const bool fallback = kind == FileOperation::kOpen && path == "init.srv";
      if (fallback && !noRootConfig) continue;
      wptest::ChildResult r = run(static_cast<long>(i + 1), err);
      EXPECT_EQ(r.out, "");
      bool messageStays = true;
      if (fallback) {
        // Neither configuration opens: the alarm, status 0, nothing written.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(wptest::fileExists(outputPath_) ? wptest::fileBytes(outputPath_) : "", before_);
        EXPECT_EQ(wptest::fileExists(outputPath_), s.outputThere);
        ++seen["alarm"];
      } else if (kind == FileOperation::kDelete) {
        // The lock or the message file that cannot be deleted changes nothing
        // of the run: the output is complete, the file stays.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(wptest::fileBytes(outputPath_), complete);
        // As the run in the tree named it (with its drive on Windows).
        const bool absolute = path[0] == '/' || (path.size() > 1 && path[1] == ':');
        const std::string where = absolute ? path : tree_ / path;
        EXPECT_TRUE(wptest::fileExists(where)) << where;
        messageStays = std::filesystem::path(where) == std::filesystem::path(messagePath());
        ::unlink(lockPath().c_str());
        ++seen["not deleted"];
      } else {
        // fbb.wp that fails to open for another reason than its absence
        // shows at the next step, its size.
        int status = kind == FileOperation::kOpen && name == "fbb.wp" ? 103 : expectedStatus(kind, err);
        EXPECT_EQ(r.status, status) << r.err;
        EXPECT_NE(r.err.find("error " + std::to_string(status) + " "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        // A lock that cannot be made means the import file cannot be written.
        const std::string named = kind == FileOperation::kCreate && name == "mail.lck" ? "mail.in" : name;
        EXPECT_TRUE(r.err.size() > named.size() &&
                    r.err.compare(r.err.size() - named.size() - 1, named.size(), named) == 0)
            << "the report does not name " << named << ": " << r.err;
        if (!records) {
          EXPECT_EQ(wptest::fileExists(outputPath_), s.outputThere) << "the import file";
          EXPECT_EQ(wptest::fileBytes(outputPath_), before_) << "the import file after the failure";
        } else if (wptest::fileExists(outputPath_)) {
          std::string after = wptest::fileBytes(outputPath_);
          EXPECT_TRUE(after == before_ || wholeCutOf(after, kept_, complete, records))
              << "the output after the failure: " << wptest::fingerprint(after);
        }
        ++seen[std::to_string(status)];
      }
      EXPECT_EQ(otherFiles(), others_);
      EXPECT_EQ(wptest::fileExists(messagePath()), messageStays);
      EXPECT_FALSE(wptest::fileExists(lockPath())) << "the lock left behind";
    }
  }
  std::string outcomes;
  for (const auto& [what, count] : seen) outcomes += " " + what + " x" + std::to_string(count);
  std::printf("%zu operations; outcomes:%s\n", ops.size(), outcomes.c_str());
  for (const char* status : {"4", "5", "100", "101"}) EXPECT_EQ(seen.count(status), 1u) << status;
  EXPECT_EQ(seen.count("103"), s.mode == Mode::kQuery ? 0u : 1u);
  EXPECT_EQ(seen["not deleted"], (s.mode == Mode::kQuery ? 2 : 1) * 4) << "the deletes of the lock and the message";
}

INSTANTIATE_TEST_SUITE_P(Runs, DirservFaults,
                         ::testing::Values(Scenario{"QueryImportThere", Mode::kQuery, true},
                                           Scenario{"QueryImportNew", Mode::kQuery, false},
                                           Scenario{"QuerySearchesImportThere", Mode::kQuery, true, true},
                                           Scenario{"QuerySearchesImportNew", Mode::kQuery, false, true},
                                           Scenario{"UpdateFileThere", Mode::kUpdate, true},
                                           Scenario{"UpdateFileNew", Mode::kUpdate, false},
                                           Scenario{"AutoUpdateFileThere", Mode::kAutoUpdate, true},
                                           Scenario{"AutoUpdateFileNew", Mode::kAutoUpdate, false}),
                         [](const ::testing::TestParamInfo<Scenario>& p) { return std::string(p.param.name); });

}  // namespace
