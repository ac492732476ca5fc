#include "dirserv/import_lock.h"

#include "dirserv/failure.h"
#include "dirserv/server.h"
#include "host/bbs_host.h"
#include "host/dos_error.h"
#include "host/file.h"
#include "host/wait.h"

namespace dirserv {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (capital(a[i]) != capital(b[i])) return false;
  }
  return true;
}

// A lock that a dead program left: older than an hour. One whose age cannot
// be had (gone meanwhile) is no such lock; the next look tells.
bool isStale(const std::string& hostPath) {
  int64_t age = 0;
  return host::fileAgeSeconds(hostPath, age) == host::kOk && age > kStaleLockSeconds;
}

}  // namespace

std::string lockPathOf(std::string_view importPath) {
  size_t nameStart = importPath.size();
  while (nameStart > 0 && !isSeparator(importPath[nameStart - 1])) --nameStart;
  std::string_view name = importPath.substr(nameStart);
  bool small = !host::lockExtensionFollowsName() ||
               name.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos;
  const char* extension = small ? ".lck" : ".LCK";
  size_t dot = name.rfind('.');
  std::string lock(importPath.substr(0, dot == std::string_view::npos ? importPath.size() : nameStart + dot));
  lock += extension;
  if (sameIgnoringCase(lock, importPath)) lock = std::string(importPath) + extension;
  return lock;
}

void takeImportLock() {
  ServerState& s = server();
  s.lockPath = lockPathOf(s.importFilePath);
  host::File lock;
  for (int waited = 0;; ++waited) {
    int err = host::createNewFile(lock, s.lockPath);
    if (err == host::kFileExists && isStale(lock.path)) {
      host::deleteHostFile(lock.path);
      err = host::createNewFile(lock, s.lockPath);
    }
    if (err == host::kOk) break;
    // The lock cannot be made where the import file lies (a missing or
    // closed folder, a name refused): the import file cannot be written.
    if (err != host::kFileExists) stopOnFailure(err, s.importFilePath);
    if (waited == kLockWaitSeconds) stopOnFailure(host::kAccessDenied, s.lockPath);
    host::sleepMilliseconds(1000);
  }
  s.lockHostPath = lock.path;
  s.lockHeld = true;
  // The lock is an empty flag file: nothing is written to it.
  if (int err = host::closeFile(lock)) {
    releaseImportLock();
    stopOnFailure(err, s.lockPath);
  }
}

void releaseImportLock() {
  ServerState& s = server();
  if (!s.lockHeld) return;
  s.lockHeld = false;
  host::deleteHostFile(s.lockHostPath);
}

}  // namespace dirserv
