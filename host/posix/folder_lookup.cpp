// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/posix/folder_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

namespace host {

bool entryExists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

bool isFolder(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool findInFolder(const std::string& dir, std::string_view name, std::string& found, bool& readable) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  readable = d != nullptr;
  if (d == nullptr) return false;
  bool matched = false;
  while (dirent* e = ::readdir(d)) {
    if (sameIgnoringCase(e->d_name, name)) {
      found = e->d_name;
      matched = true;
      break;
    }
  }
  ::closedir(d);
  return matched;
}

}  // namespace host
