#include "dirserv/update_file.h"

#include <cstdint>
#include <string>

#include "dirserv/failure.h"
#include "dirserv/server.h"
#include "dirserv/wp_database.h"
#include "formats/update_record.h"
#include "host/dos_error.h"
#include "host/file.h"
#include "host/text_file.h"

namespace dirserv {
namespace {

// fbb.wp follows the layout of wp.sys.
int64_t recordSize() { return static_cast<int64_t>(recordLayout().update.recordSize); }

}  // namespace

void openUpdateFile() {
  ServerState& s = server();
  const formats::UpdateLayout& layout = recordLayout().update;  // before fbb.wp opens: it may read wp.sys
  std::string path = updateFilePath();
  int opened = host::openFile(s.updateFile, path, host::Access::kReadWrite);
  if (opened == host::kFileNotFound) check(host::createFile(s.updateFile, path), path);
  // Any other open failure shows here: the size of a file that is not open.
  int64_t size = 0;
  check(host::fileSize(s.updateFile, size), path);
  s.recordPosition = size / recordSize();
  // The two bytes after updateTime are zero in every record; no line writes them.
  s.updateRecord.bytes[layout.zerosOffset] = 0;
  s.updateRecord.bytes[layout.zerosOffset + 1] = 0;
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
  check(host::writeAt(s.updateFile, s.recordPosition * recordSize(), s.updateRecord.bytes,
                      static_cast<size_t>(recordSize())),
        updateFilePath());
  ++s.recordPosition;
}

void closeUpdateFiles() {
  ServerState& s = server();
  check(host::closeFile(s.updateFile), updateFilePath());
  check(host::closeText(s.messageFile), s.messageFile.file.path);
}

}  // namespace dirserv
