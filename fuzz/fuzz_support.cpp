// SPDX-License-Identifier: GPL-2.0-or-later
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "dirserv/dirserv.h"
#include "formats/endian.h"
#include "formats/index_entry.h"
#include "formats/record_layout.h"
#include "formats/wp_record.h"
#include "host/console.h"
#include "host/fault.h"
#include "host/file.h"
#include "host/memory/memory_host.h"
#include "host/speaker.h"
#include "host/wait.h"
#include "ndxbuild/ndxbuild.h"

namespace wpfuzz {
namespace {

// What the exit hook throws; the programs themselves never throw.
struct RunEnded {
  int status;
};

[[noreturn]] void throwRunEnded(int status) { throw RunEnded{status}; }

constexpr const char* kDateText = "950615";

// The errors a fault gives: a refusal, a full disk, too many open files, a
// failing device. Not a missing file or folder: a file the tree holds that
// an open reports missing is one the server then makes anew, emptying it,
// which is no outcome of the tree (a file made between the two calls is
// another matter, a race the harness does not model).
constexpr int kFaultErrors[] = {EACCES, EPERM, EROFS, ENOSPC, EDQUOT, EMFILE, ENFILE, EIO};

// A lock the harness never holds is waited for in no time all the same.
void noWait(int) {}

std::string inTree(const std::string& path) { return std::string(kBbsFolder) + "/" + path; }

// How many file operations the last run made.
long lastRunOperations = 0;

// Disarms the fault after a run, keeping the run's count.
void disarm() {
  lastRunOperations = host::fileOperationCount();
  host::injectFault(0, 0);
}

// Arms the fault with a fresh record of the run's operations, so that the
// record's Nth entry is the operation the fault hits.
void arm(const FaultPlan& plan) {
  host::recordOperations(true);
  host::injectFault(plan.operation, plan.err);
}

// Whether the operation the fault hit was a delete of a file of that name.
bool faultDeleted(const FaultPlan& plan, const std::string& name) {
  const std::vector<host::RecordedOperation>& ops = host::recordedOperations();
  if (plan.operation == 0 || static_cast<size_t>(plan.operation) > ops.size()) return false;
  const host::RecordedOperation& op = ops[static_cast<size_t>(plan.operation) - 1];
  const std::string& path = op.path;
  return op.kind == host::FileOperation::kDelete && path.size() >= name.size() &&
         path.compare(path.size() - name.size(), name.size(), name) == 0;
}

}  // namespace

void require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "wpfuzz: check failed: %s\n", what.c_str());
  const std::string& err = host::memory::consoleErrors();
  if (!err.empty()) std::fprintf(stderr, "wpfuzz: the program's standard error: %s\n", err.c_str());
  std::abort();
}

void require(bool ok, const char* what) {
  if (!ok) require(false, std::string(what));
}

void writeFile(const std::string& path, const std::string& bytes) {
  require(host::memory::putFile(path, bytes), "cannot write " + path);
}

std::string readFile(const std::string& path) {
  std::string bytes;
  return host::memory::getFile(path, bytes) ? bytes : "<missing>";
}

bool fileExists(const std::string& path) { return host::memory::exists(path); }

bool isFailureStatus(int status) {
  switch (status) {
    case 2: case 3: case 4: case 5: case 100: case 101: case 103: return true;
    default: return false;
  }
}

FaultPlan takeFaultPlan(const uint8_t*& data, size_t& size) {
  FaultPlan plan;
  if (size < 2) return plan;
  plan.operation = data[0];
  plan.err = kFaultErrors[data[1] % (sizeof kFaultErrors / sizeof kFaultErrors[0])];
  data += 2;
  size -= 2;
  return plan;
}

bool faultTaken(const FaultPlan& plan) { return plan.operation != 0 && lastRunOperations >= plan.operation; }

int runServer(const std::string& messagePath, const FaultPlan& plan) {
  host::setSleepHook(noWait);
  std::string arg = messagePath;
  char program[] = "dirserv";
  char* argv[] = {program, arg.data(), nullptr};
  arm(plan);
  int status = dirserv::runDirserv(2, argv);
  disarm();
  // A run that failed leaves its files open, as a process ends with them.
  host::closeAllFiles();
  require(!fileExists("mail.lck") || faultDeleted(plan, "mail.lck"), "the import file's lock was left behind");
  return status;
}

int runBuilder(const std::string& wpFolder, const FaultPlan& plan) {
  host::setExitHook(throwRunEnded);
  std::string arg = wpFolder;
  char program[] = "ndxbuild";
  char* argv[] = {program, arg.data(), nullptr};
  int status = 0;
  arm(plan);
  try {
    status = ndxbuild::runNdxbuild(2, argv);
  } catch (const RunEnded& ended) {
    status = ended.status;
  }
  disarm();
  host::closeAllFiles();
  return status;
}

const std::vector<Station>& stations() {
  static const std::vector<Station> list = {
      {"Q2XY", "Q2BBS", "Xavier", "10001", "New York"},
      {"Q0ABC", "Q0BBS.GBR.EU", "Bob", "SW1A", "London"},
      {"Q1AA", "Q9BBS.MA.USA.NOAM", "Al", "02134", "Boston"},
      {"Q1AB", "Q1BBS.NH.USA.NOAM", "", "", ""},
      {"Q1AC", "", "Gone", "1", "Nowhere"},  // no home BBS: the not-found form
      {"Q1ACDEF", "Q1BBS", "Seven", "03000", "Concord"},
      {"Q1BBS", "Q1BBS.NH.USA.NOAM", "Hub", "03101", "Manchester"},
      {"QX0BBS", "QX0BBS.#NCA.CA.USA.NOAM", "Sysop", "94000", "Springfield"},
      {"QX1ABCD", std::string(41, 'H'), std::string(13, 'N'), std::string(9, 'Z'), std::string(31, 'Q')},
      {"QX1ABC", "QX0BBS", "Jean", "94000", "Springfield Gardens"},  // its key is taken already
      {"0Q1AA", "0Q0BBS.HR.EU", "Ana", "10000", "Zagreb"},
  };
  return list;
}

// One entry per distinct key, the first record that gives it, in key order.
std::string indexBytes(const std::vector<Station>& list) {
  std::vector<wpbytes::IndexKey> entries;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string key = list[i].callsign.substr(0, formats::kKeySize);
    key.resize(formats::kKeySize, '\0');
    bool taken = std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.key == key; });
    if (!taken) entries.push_back({key, static_cast<int32_t>(i)});
  }
  std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) { return x.key < y.key; });
  return wpbytes::indexBytes(entries);
}

std::string listingLine(const Station& st) {
  auto shown = [](const std::string& text) { return text.empty() ? std::string("?") : text; };
  return std::string("On ") + kDateText + " " + st.callsign + " @ " + st.homeBbs + " zip " + shown(st.zip) + " " +
         shown(st.name) + " " + shown(st.qth);
}

const std::string kEarlierText = "SP Q1XYZ @ Q9BBS < QX0BBS\r\nWP Reply\r\nan earlier reply\r\n/EX\r\n";
const std::string kEarlierImport = kEarlierText + "\x1a";
const std::string kEarlierUpdates = [] {
  std::string two;
  for (int r = 0; r < 2; ++r) {
    std::string rec(108, '\0');
    for (size_t i = 7; i < rec.size(); ++i) rec[i] = static_cast<char>('a' + (i + static_cast<size_t>(r)) % 26);
    rec.replace(7, 6, r == 0 ? "QX9OLD" : "QX9OLE");
    rec[6] = 'U';
    two += rec;
  }
  return two;
}();

std::string treeConfiguration() {
  std::string text = "# BBS configuration\r\n\r\nQX0BBS.#NCA.CA.USA.NOAM\r\n";
  for (int n = 2; n <= 13; ++n) {
    text += n == 5 ? std::string("C:\\BBS\\SYSTEM") : "value" + std::to_string(n);
    text += "\r\n";
    if (n == 7) text += "\r\n# more\r\n";
  }
  return text + "C:\\BBS\\MAIL.IN\r\n";
}

void layOutTree() {
  static const std::string wpSys = wpSysBytes(stations());
  static const std::string index = indexBytes(stations());
  static const std::string configuration = treeConfiguration();
  host::memory::reset();
  require(host::memory::makeFolders(inTree("system/wp")) && host::memory::changeFolder(kBbsFolder),
          "cannot make the BBS tree");
  writeFile("init.srv", configuration);
  writeFile(kWpSys, wpSys);
  writeFile(kIndex, index);
  writeFile(kImportFile, kEarlierImport);
  writeFile(kUpdateFile, kEarlierUpdates);
}

std::string messageOf(const uint8_t* data, size_t size, const std::string& subject) {
  const char* bytes = reinterpret_cast<const char*>(data);
  std::string input(bytes, size);
  // The header ends at a CR or an LF, so that it stays one line whether or
  // not the host takes a bare LF as a line end.
  size_t end = input.find_first_of("\r\n");
  std::string header = input.substr(0, end);
  header.erase(std::remove(header.begin(), header.end(), '\x1a'), header.end());
  std::string body;
  if (end != std::string::npos) {
    size_t from = end + 1;
    if (input[end] == '\r' && from < input.size() && input[from] == '\n') ++from;
    body = input.substr(from);
  }
  return header + "\r\n" + subject + "\r\n" + body;
}

std::vector<std::string> checkReply(const std::string& before, const std::string& after, int status,
                                    const std::string& callsign) {
  if (status != 0) {
    require(isFailureStatus(status), "exit status " + std::to_string(status));
    require(after == before, "a failed run changed the import file");
    return {};
  }
  std::string kept = before;
  size_t mark = before.find('\x1a', before.size() > 128 ? before.size() - 128 : 0);
  if (mark != std::string::npos) kept = before.substr(0, mark);
  require(after.compare(0, kept.size(), kept) == 0, "the import file's earlier messages changed");
  // The lines as views into `after`; a check builds its message only when
  // it fails, the harnesses checking a reply of many lines on every run.
  const std::string_view reply = std::string_view(after).substr(kept.size());
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < reply.size()) {
    size_t end = reply.find("\r\n", at);
    require(end != std::string::npos, "the reply ends inside a line");
    std::string_view line = reply.substr(at, end - at);
    if (line.find_first_of(std::string_view("\r\n\x1a", 3)) != std::string_view::npos) {
      require(false, "a reply line holds a line end or end mark: " + std::string(line));
    }
    lines.push_back(line);
    at = end + 2;
  }
  std::string signed_ = callsign;
  for (char& c : signed_) {
    if (c == '\r' || c == '\n' || c == '\x1a') c = ' ';
  }
  require(lines.size() >= 6, "a reply of fewer than six lines");
  for (std::string_view line : lines) require(line.size() <= 255, "a reply line of more than 255 characters");
  const std::string first(lines[0]);
  require(first.rfind("SP ", 0) == 0, "first line: " + first);
  // It ends in its sender, unless it was cut to 255 characters.
  std::string from = " < " + signed_;
  require(first.size() == 255 ||
              (first.size() >= from.size() && first.compare(first.size() - from.size(), from.size(), from) == 0),
          "first line: " + first);
  require(lines[1] == "WP Reply", "second line: " + std::string(lines[1]));
  require(lines[2].rfind("DIRSERV 1.7", 0) == 0, "third line: " + std::string(lines[2]));
  size_t n = lines.size();
  require(lines[n - 3] == ("[ From WP @ " + signed_ + " ]").substr(0, 255), "signature line: " + std::string(lines[n - 3]));
  require(lines[n - 2].empty() && lines[n - 1] == "/EX", "the reply does not end in an empty line and /EX");
  return std::vector<std::string>(lines.begin() + 3, lines.end() - 3);
}

bool lastOperationOn(const std::string& name) {
  const std::vector<host::RecordedOperation>& ops = host::recordedOperations();
  if (ops.empty()) return false;
  const std::string& path = ops.back().path;
  return path == name || (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                          path[path.size() - name.size() - 1] == '/');
}

namespace {

Outcome filesNow(int status) {
  Outcome o;
  o.status = status;
  o.importFile = readFile(kImportFile);
  o.updates = readFile(kUpdateFile);
  o.wpSys = readFile(kWpSys);
  o.index = readFile(kIndex);
  o.alarm = !host::speakerRequests().empty();
  o.operations = lastRunOperations;
  return o;
}

}  // namespace

std::string describeFault(const FaultPlan& plan) {
  static const char* const kinds[] = {"open", "create", "read", "write", "size", "truncate", "close", "rename", "delete"};
  std::string text = " (fault at operation " + std::to_string(plan.operation) + ", errno " + std::to_string(plan.err);
  const std::vector<host::RecordedOperation>& ops = host::recordedOperations();
  if (plan.operation > 0 && static_cast<size_t>(plan.operation) <= ops.size()) {
    const host::RecordedOperation& op = ops[static_cast<size_t>(plan.operation) - 1];
    text += std::string(": ") + kinds[static_cast<int>(op.kind)] + " " + op.path;
  }
  return text + ")";
}

Outcome serve(const std::function<void()>& layOut, const FaultPlan& plan) {
  layOut();
  int status = runServer(kMessage, plan);
  return filesNow(status);
}

void checkFaulted(const std::function<void()>& layOut, const Outcome& reference, const FaultPlan& plan) {
  // The runs on a fresh tree are alike up to the fault, so one past the
  // reference's operations would give the reference again.
  if (plan.operation > reference.operations) return;
  layOut();
  const Outcome before = filesNow(0);
  int status = runServer(kMessage, plan);
  const Outcome after = filesNow(status);
  const std::string fault = describeFault(plan);
  // The index may have been made fresh before the fault, as the run without
  // it makes it.
  require(after.wpSys == before.wpSys && (after.index == before.index || after.index == reference.index),
          "a run changed wp.sys, or the index into another than the fresh one" + fault);
  bool asReference = after.status == reference.status && after.importFile == reference.importFile &&
                     after.updates == reference.updates && after.alarm == reference.alarm;
  if (!faultTaken(plan)) {
    require(asReference, "a fault never met changed the outcome" + fault);
    return;
  }
  if (status == 0) {
    bool untouched = after.importFile == before.importFile && after.updates == before.updates;
    require(asReference || (untouched && after.alarm),
            "a run that met a fault ended with 0 but not as without it" + fault);
    return;
  }
  require(isFailureStatus(status), "exit status " + std::to_string(status) + fault);
  require(after.importFile == before.importFile, "a failed run changed the import file" + fault);
  const size_t recordSize = formats::kLayout194.update.recordSize;
  const std::string& had = before.updates;
  require(after.updates.compare(0, had.size(), had) == 0, "a failed run changed fbb.wp's earlier records" + fault);
  std::string added = after.updates.substr(had.size());
  require(added.size() % recordSize == 0, "a failed run left part of a record in fbb.wp" + fault);
  require(reference.updates.compare(0, had.size() + added.size(), had + added) == 0,
          "a failed run wrote records the run without the fault did not" + fault);
}

}  // namespace wpfuzz
