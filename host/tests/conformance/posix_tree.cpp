// SPDX-License-Identifier: GPL-2.0-or-later
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <memory>
#include <string>

#include "host/tests/conformance/tree.h"
#include "tests/test_support.h"

namespace conformance {
namespace {
std::unique_ptr<wptest::TempDir> root;
}  // namespace

std::string freshRoot() {
  root.reset();
  root = std::make_unique<wptest::TempDir>("wp_conformance_");
  if (::chdir(root->path().c_str()) != 0) return "";
  return root->path();
}

bool makeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

bool putFile(const std::string& path, const std::string& bytes) { return wptest::writeFile(path, bytes); }

std::string fileBytes(const std::string& path) {
  return wptest::fileExists(path) ? wptest::readFile(path) : "<missing>";
}

std::vector<std::string> listFolder(const std::string& path) { return wptest::listFolder(path); }

bool ageFile(const std::string& path, int64_t seconds) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  struct utimbuf times = {st.st_atime, static_cast<time_t>(st.st_mtime - seconds)};
  return ::utime(path.c_str(), &times) == 0;
}

bool hasUnnamedFiles(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return ::access("/proc/self/fd", X_OK) == 0;
}

}  // namespace conformance
