#include "dirserv/import_file.h"

#include <cstring>
#include <string>

#include "dirserv/failure.h"
#include "dirserv/server.h"
#include "host/dos_error.h"
#include "host/file.h"

namespace dirserv {
namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kEndMark = 26;

// Where the reply starts: at the first byte 26 of the file's last 128 bytes,
// else at its end.
int64_t replyStart(host::File& file, int64_t size) {
  const std::string& name = server().importFilePath;
  int64_t from = size > kEndMarkWindow ? size - kEndMarkWindow : 0;
  char tail[kEndMarkWindow];
  size_t got = 0;
  check(host::readAt(file, from, tail, static_cast<size_t>(size - from), got), name);
  const void* mark = std::memchr(tail, kEndMark, got);
  if (mark == nullptr) return size;
  return from + (static_cast<const char*>(mark) - tail);
}

}  // namespace

void openImportFile() {
  ServerState& s = server();
  const std::string& name = s.importFilePath;
  int err = host::openFile(s.importFile, name, host::Access::kReadWrite);
  if (err == host::kFileNotFound) {
    check(host::createFile(s.importFile, name), name);
    s.importOffset = 0;
    return;
  }
  check(err, name);
  int64_t size = 0;
  check(host::fileSize(s.importFile, size), name);
  s.importOffset = replyStart(s.importFile, size);
  if (s.importOffset < size) check(host::truncateFile(s.importFile, s.importOffset), name);
}

void writeReplyLine(std::string_view text) {
  ServerState& s = server();
  std::string line(text);
  for (char& c : line) {
    if (c == kCr || c == kLf || c == kEndMark) c = ' ';
  }
  line += "\r\n";
  int err = host::writeAt(s.importFile, s.importOffset, line.data(), line.size());
  if (err != host::kOk) {
    // A part of the line may have reached the file: leave only whole lines.
    host::truncateFile(s.importFile, s.importOffset);
    stopOnFailure(err, s.importFilePath);
  }
  s.importOffset += static_cast<int64_t>(line.size());
}

void closeImportFile() {
  ServerState& s = server();
  check(host::closeFile(s.importFile), s.importFilePath);
}

}  // namespace dirserv
