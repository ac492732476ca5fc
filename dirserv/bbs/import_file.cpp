// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/bbs/import_file.h"

#include <cstring>
#include <string>

#include "dirserv/bbs/import_lock.h"
#include "dirserv/bbs/output_file.h"
#include "formats/bbs_text.h"
#include "host/dos_error.h"
#include "host/file.h"

namespace dirserv {
namespace {

using formats::kCr;
using formats::kEndOfText;
using formats::kLf;

// One append, with what it takes to undo it.
struct Append {
  host::File file;
  bool created = false;  // the file was not there before
  bool changed = false;  // a write or cut may have reached the file
  int64_t size = 0;      // its size before
  int64_t start = 0;     // where the reply goes
  std::string covered;   // the bytes from start to size, which the reply covers
};

// Finds where the reply starts: at the first byte 26 of the file's last 128
// bytes, else at its end; keeps the bytes from there on.
int findReplyStart(Append& a) {
  int64_t from = a.size > kEndMarkWindow ? a.size - kEndMarkWindow : 0;
  char tail[kEndMarkWindow];
  size_t got = 0;
  if (int err = host::readAt(a.file, from, tail, static_cast<size_t>(a.size - from), got)) return err;
  const void* mark = std::memchr(tail, kEndOfText, got);
  a.start = a.size;
  if (mark != nullptr) {
    size_t at = static_cast<size_t>(static_cast<const char*>(mark) - tail);
    a.start = from + static_cast<int64_t>(at);
    a.covered.assign(tail + at, got - at);
  }
  return host::kOk;
}

// Puts the import file back as it was before the append, as far as the host
// lets it: a file this run created goes; an existing one gets back the bytes
// the reply covered and its size.
void putBack(Append& a) {
  std::string path = a.file.path;
  if (a.created) {
    if (host::isOpen(a.file)) host::closeFile(a.file);
    host::deleteFileFollowingLinks(path);
    return;
  }
  if (a.changed && (host::isOpen(a.file) || host::openHostFile(a.file, path, host::Access::kReadWrite) == host::kOk)) {
    if (!a.covered.empty()) host::writeAt(a.file, a.start, a.covered.data(), a.covered.size());
    host::truncateFile(a.file, a.size);
  }
  if (host::isOpen(a.file)) host::closeFile(a.file);
}

Failure failAppend(Append& a, ImportLock& lock, int err, const std::string& importPath) {
  putBack(a);
  releaseImportLock(lock);
  return failureOf(err, importPath);
}

}  // namespace

void addReplyLine(std::string& reply, std::string_view text) {
  size_t from = reply.size();
  reply.append(text.substr(0, formats::kMaxText));
  for (size_t i = from; i < reply.size(); ++i) {
    char& c = reply[i];
    if (c == kCr || c == kLf || c == kEndOfText) c = ' ';
  }
  reply += formats::kCrLf;
}

Failure appendReply(const std::string& importPath, const std::string& reply, const formats::BbsProfile& profile) {
  const std::string& name = importPath;
  ImportLock lock;
  if (Failure f = takeImportLock(importPath, profile, lock); f.failed()) return f;
  Append a;
  OutputOpen opened = openOutputFile(a.file, name);
  a.created = opened.created;
  int err = opened.createError != host::kOk ? opened.createError : opened.openError;
  if (err != host::kOk) return failAppend(a, lock, err, name);
  if (!a.created) {
    if ((err = host::fileSize(a.file, a.size)) != host::kOk) return failAppend(a, lock, err, name);
    if ((err = findReplyStart(a)) != host::kOk) return failAppend(a, lock, err, name);
  }
  a.changed = true;
  if ((err = host::writeAt(a.file, a.start, reply.data(), reply.size())) != host::kOk) {
    return failAppend(a, lock, err, name);
  }
  int64_t end = a.start + static_cast<int64_t>(reply.size());
  if (end < a.size && (err = host::truncateFile(a.file, end)) != host::kOk) return failAppend(a, lock, err, name);
  if ((err = host::closeFile(a.file)) != host::kOk) return failAppend(a, lock, err, name);
  releaseImportLock(lock);
  return Failure{};
}

}  // namespace dirserv
