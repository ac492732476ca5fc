// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/path.h"

namespace host {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Where the last component of a path starts: after its drive and its last
// separator.
size_t lastComponent(std::string_view p) {
  size_t start = p.size();
  while (start > 0 && !isSeparator(p[start - 1])) --start;
  if (start == 0 && p.size() >= 2 && p[1] == ':') start = 2;
  return start;
}

}  // namespace

// Windows takes the BBS's paths as they are: drive letters, either
// separator, and names matched without regard to case by the file system.
std::string hostPath(std::string_view dosPath) {
  if (dosPath.empty()) return ".";
  return std::string(dosPath);
}

bool hostFolderAndName(std::string_view dosPath, std::string& folder, std::string& name) {
  size_t start = lastComponent(dosPath);
  std::string_view last = dosPath.substr(start);
  if (last.empty() || last == "." || last == "..") return false;
  folder = std::string(dosPath.substr(0, start));
  name = std::string(last);
  return true;
}

// The file system matches names itself: the name as given is the only spelling.
std::vector<std::string> usualSpellings(std::string_view name) { return {std::string(name)}; }

std::string parentDirectory(const std::string& p) {
  size_t start = lastComponent(p);
  if (start == 0) return ".";
  bool drive = p.size() >= 2 && p[1] == ':';
  size_t root = drive ? 2 : 0;
  if (start == root) return p.substr(0, root);  // "C:name": the drive's current folder
  size_t end = start - 1;                        // the separator before the name
  while (end > root && isSeparator(p[end - 1])) --end;
  if (end == root) return p.substr(0, root + 1);  // the root keeps its separator
  return p.substr(0, end);
}

}  // namespace host
