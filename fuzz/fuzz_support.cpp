#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "dirserv/dirserv.h"
#include "dirserv/server.h"
#include "formats/endian.h"
#include "formats/index_entry.h"
#include "formats/wp_record.h"
#include "host/console.h"
#include "host/file.h"
#include "host/wait.h"
#include "ndxbuild/ndxbuild.h"

namespace wpfuzz {
namespace {

// What the exit hook throws; the programs themselves never throw.
struct RunEnded {
  int status;
};

[[noreturn]] void throwRunEnded(int status) { throw RunEnded{status}; }

void removeWorkFolder() {
  std::error_code ec;
  std::filesystem::remove_all(workFolder(), ec);
}

constexpr int32_t kRecordTime = 803219640;  // 1995-06-15 12:34
constexpr const char* kDateText = "950615";

}  // namespace

void require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "wpfuzz: check failed: %s\n", what.c_str());
  std::abort();
}

const std::string& workFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/wp_fuzz_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) {
      std::perror("wpfuzz: work folder");
      std::abort();
    }
    return std::string(buf.data());
  }();
  static const bool cleanedAtExit = std::atexit(removeWorkFolder) == 0;
  (void)cleanedAtExit;
  return folder;
}

namespace {
// The folder that was current when the process started.
int startFolder() {
  static const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd;
}
}  // namespace

InWorkFolder::InWorkFolder() {
  startFolder();
  require(::chdir(workFolder().c_str()) == 0, "cannot enter the work folder");
}

InWorkFolder::~InWorkFolder() {
  if (::fchdir(startFolder()) != 0) std::perror("wpfuzz: back to the start folder");
}

void writeFile(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  require(fd >= 0, "cannot create " + path);
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  require(::close(fd) == 0 && ok, "cannot write " + path);
}

std::string readFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  std::string bytes;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return bytes;
}

bool fileExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool isFailureStatus(int status) {
  switch (status) {
    case 2: case 3: case 4: case 5: case 100: case 101: case 103: return true;
    default: return false;
  }
}

// A lock the harness never holds is waited for in no time all the same.
void noWait(int) {}

int runServer(const std::string& messagePath) {
  host::setExitHook(throwRunEnded);
  host::setSleepHook(noWait);
  dirserv::resetServer();
  host::recordOperations(true);
  std::string arg = messagePath;
  char program[] = "dirserv";
  char* argv[] = {program, arg.data(), nullptr};
  int status = 0;
  try {
    status = dirserv::runDirserv(2, argv);
  } catch (const RunEnded& ended) {
    status = ended.status;
  }
  host::closeAllFiles();
  require(!fileExists("mail.lck"), "the import file's lock was left behind");
  return status;
}

int runBuilder(const std::string& wpFolder) {
  host::setExitHook(throwRunEnded);
  std::string arg = wpFolder;
  char program[] = "ndxbuild";
  char* argv[] = {program, arg.data(), nullptr};
  int status = 0;
  try {
    status = ndxbuild::runNdxbuild(2, argv);
  } catch (const RunEnded& ended) {
    status = ended.status;
  }
  // The builder closes its own files first: the records that hold them
  // would otherwise close numbers that are no longer theirs.
  ndxbuild::resetBuilder();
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

std::string wpSysBytes(const std::vector<Station>& list) {
  std::string out;
  for (const Station& st : list) {
    formats::WpRecord r;
    std::memset(r.bytes, 0, sizeof r.bytes);
    auto put = [&](size_t offset, size_t width, const std::string& text) {
      std::memcpy(r.bytes + offset, text.data(), std::min(width, text.size()));
    };
    const formats::WpLayout& l = formats::kLayout194.database;
    put(l.callsignOffset, formats::kWpCallsignWidth, st.callsign);
    put(l.nameOffset, formats::kWpNameWidth, st.name);
    formats::encodeInt32(r.bytes + l.timeOffset, kRecordTime);
    put(l.homeBbsOffset, formats::kWpHomeBbsWidth, st.homeBbs);
    put(l.zipOffset, formats::kWpZipWidth, st.zip);
    put(l.qthOffset, formats::kWpQthWidth, st.qth);
    out.append(reinterpret_cast<const char*>(r.bytes), l.recordSize);
  }
  return out;
}

std::string indexBytes(const std::vector<Station>& list) {
  std::vector<std::pair<std::string, int32_t>> entries;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string key = list[i].callsign.substr(0, formats::kKeySize);
    key.resize(formats::kKeySize, '\0');
    bool taken = std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
    if (!taken) entries.emplace_back(key, static_cast<int32_t>(i));
  }
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (const auto& [key, number] : entries) {
    out += key;
    for (int b = 0; b < 4; ++b) out += static_cast<char>((static_cast<uint32_t>(number) >> (8 * b)) & 0xFF);
  }
  return out;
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
    text += n == 5 ? std::string("system") : "value" + std::to_string(n);
    text += "\r\n";
    if (n == 7) text += "\r\n# more\r\n";
  }
  return text + kImportFile + "\r\n";
}

void layOutTree() {
  static bool done = false;
  if (done) return;
  done = true;
  workFolder();
  std::filesystem::create_directories("system/wp");
  writeFile("init.srv", treeConfiguration());
  writeFile(kWpSys, wpSysBytes(stations()));
  writeFile(kIndex, indexBytes(stations()));
  restoreOutputs();
}

void restoreOutputs() {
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
  std::string reply = after.substr(kept.size());
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < reply.size()) {
    size_t end = reply.find("\r\n", at);
    require(end != std::string::npos, "the reply ends inside a line");
    std::string line = reply.substr(at, end - at);
    require(line.find_first_of(std::string("\r\n\x1a", 3)) == std::string::npos,
            "a reply line holds a line end or end mark: " + line);
    lines.push_back(line);
    at = end + 2;
  }
  std::string signed_ = callsign;
  for (char& c : signed_) {
    if (c == '\r' || c == '\n' || c == '\x1a') c = ' ';
  }
  require(lines.size() >= 6, "a reply of fewer than six lines");
  for (const std::string& line : lines) require(line.size() <= 255, "a reply line of more than 255 characters");
  require(lines[0].rfind("SP ", 0) == 0, "first line: " + lines[0]);
  // It ends in its sender, unless it was cut to 255 characters.
  std::string from = " < " + signed_;
  require(lines[0].size() == 255 ||
              (lines[0].size() >= from.size() && lines[0].compare(lines[0].size() - from.size(), from.size(), from) == 0),
          "first line: " + lines[0]);
  require(lines[1] == "WP Reply", "second line: " + lines[1]);
  require(lines[2].rfind("DIRSERV 1.7", 0) == 0, "third line: " + lines[2]);
  size_t n = lines.size();
  require(lines[n - 3] == ("[ From WP @ " + signed_ + " ]").substr(0, 255), "signature line: " + lines[n - 3]);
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

}  // namespace wpfuzz
