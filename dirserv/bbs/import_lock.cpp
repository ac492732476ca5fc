// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/bbs/import_lock.h"

#include "formats/ascii.h"
#include "host/dos_error.h"
#include "host/file.h"
#include "host/wait.h"

namespace dirserv {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// A lock that a dead program left: older than an hour. One whose age cannot
// be had (gone meanwhile) is no such lock; the next look tells.
bool isStale(const std::string& hostPath) {
  int64_t age = 0;
  return host::fileAgeSeconds(hostPath, age) == host::kOk && age > kStaleLockSeconds;
}

}  // namespace

std::string lockPathOf(std::string_view importPath, const formats::BbsProfile& profile) {
  size_t nameStart = importPath.size();
  while (nameStart > 0 && !isSeparator(importPath[nameStart - 1])) --nameStart;
  std::string_view name = importPath.substr(nameStart);
  bool small = !profile.lockCaseFollowsName ||
               name.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos;
  const char* extension = small ? ".lck" : ".LCK";
  size_t dot = name.rfind('.');
  std::string lock(importPath.substr(0, dot == std::string_view::npos ? importPath.size() : nameStart + dot));
  lock += extension;
  if (formats::equalIgnoringAsciiCase(lock, importPath)) lock = std::string(importPath) + extension;
  return lock;
}

Failure takeImportLock(const std::string& importPath, const formats::BbsProfile& profile, ImportLock& lock) {
  lock = ImportLock{};
  lock.path = lockPathOf(importPath, profile);
  host::File file;
  for (int waited = 0;; ++waited) {
    int err = host::createNewFile(file, lock.path);
    if (err == host::kFileExists && isStale(file.path)) {
      host::deleteHostFile(file.path);
      err = host::createNewFile(file, lock.path);
    }
    if (err == host::kOk) break;
    // The lock cannot be made where the import file lies (a missing or
    // closed folder, a name refused): the import file cannot be written.
    if (err != host::kFileExists) return failureOf(err, importPath);
    if (waited == kLockWaitSeconds) return failureOf(host::kAccessDenied, lock.path);
    host::sleepMilliseconds(1000);
  }
  lock.hostPath = file.path;
  lock.held = true;
  // The lock is an empty flag file: nothing is written to it.
  if (int err = host::closeFile(file)) {
    releaseImportLock(lock);
    return failureOf(err, lock.path);
  }
  return Failure{};
}

void releaseImportLock(ImportLock& lock) {
  if (!lock.held) return;
  lock.held = false;
  host::deleteHostFile(lock.hostPath);
}

}  // namespace dirserv
