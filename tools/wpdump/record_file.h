// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Files of fixed-size records read start to end, through the host layer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "host/file.h"
#include "tools/wpdump/wpdump.h"

namespace wpdump {

struct RecordFile {
  host::File file;
  std::string path;   // as given, for messages
  int64_t size = 0;   // bytes
};

// Opens the file for reading and takes its size; on failure writes a message
// to the Output's messages and returns false.
bool openRecordFile(RecordFile& f, const std::string& path, Output& output);

// Calls visit(bytes, number) for every whole record from the first, number 0
// first; `partial` is then the count of bytes after the last whole record.
// Closes the file. On a failed read writes a message and returns false.
bool readRecords(RecordFile& f, size_t recordSize, const std::function<void(const unsigned char*, int64_t)>& visit,
                 size_t& partial, Output& output);

}  // namespace wpdump
