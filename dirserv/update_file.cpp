#include "dirserv/update_file.h"

#include <cstdint>
#include <string>

#include "dirserv/failure.h"
#include "dirserv/server.h"
#include "formats/update_record.h"
#include "host/dos_error.h"
#include "host/file.h"
#include "host/text_file.h"

namespace dirserv {
namespace {

constexpr int64_t kRecordSize = static_cast<int64_t>(formats::kUpdateRecordSize);

}  // namespace

void openUpdateFile() {
  ServerState& s = server();
  std::string path = updateFilePath();
  int opened = host::openFile(s.updateFile, path, host::Access::kReadWrite);
  if (opened == host::kFileNotFound) check(host::createFile(s.updateFile, path), path);
  // Any other open failure shows here: the size of a file that is not open.
  int64_t size = 0;
  check(host::fileSize(s.updateFile, size), path);
  s.recordPosition = size / kRecordSize;
  // The two bytes after updateTime are zero in every record; no line writes them.
  s.updateRecord.bytes[4] = 0;
  s.updateRecord.bytes[5] = 0;
}

bool readUpdateLine(std::string& line) {
  host::TextFile& message = server().messageFile;
  bool atEnd = false;
  check(host::textAtEnd(message, atEnd), message.file.path);
  if (atEnd) return false;
  check(host::readLine(message, line), message.file.path);
  return true;
}

void writeUpdateRecord() {
  ServerState& s = server();
  check(host::writeAt(s.updateFile, s.recordPosition * kRecordSize, s.updateRecord.bytes, formats::kUpdateRecordSize),
        updateFilePath());
  ++s.recordPosition;
}

void closeUpdateFiles() {
  ServerState& s = server();
  check(host::closeFile(s.updateFile), updateFilePath());
  check(host::closeText(s.messageFile), s.messageFile.file.path);
}

}  // namespace dirserv
