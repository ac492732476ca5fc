// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <string>

#include "host/memory/memory_host.h"
#include "host/tests/conformance/tree.h"

namespace conformance {

std::string freshRoot() {
  host::memory::reset();
  host::memory::makeFolders("/tmp/wp_conformance");
  host::memory::changeFolder("/tmp/wp_conformance");
  return "/tmp/wp_conformance";
}

bool makeFolder(const std::string& path) {
  return !host::memory::exists(path) && host::memory::makeFolders(path);
}

bool putFile(const std::string& path, const std::string& bytes) { return host::memory::putFile(path, bytes); }

std::string fileBytes(const std::string& path) {
  std::string bytes;
  return host::memory::getFile(path, bytes) ? bytes : "<missing>";
}

std::vector<std::string> listFolder(const std::string& path) {
  std::vector<std::string> names = host::memory::folderEntries(path);
  std::sort(names.begin(), names.end());
  return names;
}

bool ageFile(const std::string& path, int64_t seconds) { return host::memory::setFileAge(path, seconds); }

bool hasUnnamedFiles(const std::string&) { return true; }

}  // namespace conformance
