// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/path.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/ascii.h"
#include "host/posix/folder_lookup.h"

namespace host {
namespace {

enum class Step { kFound, kMissing, kFolderUnreadable };

// Appends `part` to the folder path `out` (empty or ending in "/") in the
// spelling its folder holds: the exact name, else the name in capitals or in
// small letters (the usual DOS spellings, one look-up each), else the first
// entry that matches without regard to case. A name not found keeps its
// spelling.
Step appendComponent(std::string& out, std::string_view part) {
  if (part == "." || part == "..") {
    out += part;
    return Step::kFound;
  }
  std::string candidate = out + std::string(part);
  if (entryExists(candidate)) {
    out = candidate;
    return Step::kFound;
  }
  std::vector<std::string> spellings = usualSpellings(part);
  for (size_t n = 1; n < spellings.size(); ++n) {
    if (entryExists(out + spellings[n])) {
      out += spellings[n];
      return Step::kFound;
    }
  }
  std::string found;
  bool readable = false;
  if (findInFolder(out, part, found, readable)) {
    out += found;
    return Step::kFound;
  }
  out += part;
  return readable ? Step::kMissing : Step::kFolderUnreadable;
}

// Folders of absolute paths resolved before, by the folder part as given. The server opens its few files in the same
// folders again and again, and resolving a folder costs a look-up for each of
// its components. Only folders that were found are kept; an entry is dropped
// when its folder cannot be read any more, so a folder that went away or was
// renamed is resolved afresh. File names are always looked up anew.
std::unordered_map<std::string, std::string>& folderCache() {
  static auto* cache = new std::unordered_map<std::string, std::string>;
  return *cache;
}

struct Resolved {
  std::string folder;  // "", "/" or a host folder path ending in "/"
  std::string name;    // the last component as given; empty when there is none
  bool foldersFound = true;
  std::string cacheKey;  // empty when the folder is not to be cached
  bool fromCache = false;
};

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Resolves all components of a DOS path but the last.
Resolved resolveFolders(std::string_view dos) {
  if (dos.size() >= 2 && dos[1] == ':' &&
      ((dos[0] >= 'A' && dos[0] <= 'Z') || (dos[0] >= 'a' && dos[0] <= 'z'))) {
    dos.remove_prefix(2);
  }
  bool absolute = !dos.empty() && isSeparator(dos[0]);
  size_t end = dos.size();
  while (end > 0 && isSeparator(dos[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !isSeparator(dos[start - 1])) --start;

  Resolved r;
  if (absolute) r.folder.push_back('/');
  r.name = std::string(dos.substr(start, end - start));
  std::string_view folders = dos.substr(0, start);
  size_t i = 0;
  while (i < folders.size() && isSeparator(folders[i])) ++i;
  if (i == folders.size()) return r;  // no folder components
  if (absolute) {
    r.cacheKey = std::string(folders);
    auto hit = folderCache().find(r.cacheKey);
    if (hit != folderCache().end()) {
      r.folder = hit->second;
      r.fromCache = true;
      return r;
    }
  }
  while (i < folders.size()) {
    size_t j = i;
    while (j < folders.size() && !isSeparator(folders[j])) ++j;
    if (j > i) {
      std::string_view part = folders.substr(i, j - i);
      if (r.foldersFound) {
        // Once a folder is missing, nothing below it can exist.
        r.foldersFound = appendComponent(r.folder, part) == Step::kFound;
      } else {
        r.folder += part;
      }
      r.folder += '/';
    }
    i = j + 1;
  }
  if (r.foldersFound && !r.cacheKey.empty()) folderCache()[r.cacheKey] = r.folder;
  return r;
}

}  // namespace

void forgetResolvedFolders() { folderCache().clear(); }

std::string hostPath(std::string_view dos) {
  Resolved r = resolveFolders(dos);
  if (r.name.empty()) return r.folder.empty() ? "." : r.folder;  // an empty relative path is the current folder
  if (!r.foldersFound) return r.folder + r.name;
  std::string out = r.folder;
  if (appendComponent(out, r.name) == Step::kFolderUnreadable && r.fromCache) {
    folderCache().erase(r.cacheKey);
    return hostPath(dos);
  }
  return out;
}

bool hostFolderAndName(std::string_view dos, std::string& folder, std::string& name) {
  Resolved r = resolveFolders(dos);
  if (r.name.empty() || !r.foldersFound || r.name == "." || r.name == "..") return false;
  folder = std::move(r.folder);
  name = std::move(r.name);
  return true;
}

std::vector<std::string> usualSpellings(std::string_view name) {
  std::vector<std::string> out{std::string(name)};
  for (bool upper : {true, false}) {
    std::string spelled(name);
    for (char& c : spelled) c = upper ? formats::asciiUpper(c) : formats::asciiLower(c);
    bool seen = false;
    for (const std::string& o : out) seen = seen || o == spelled;
    if (!seen) out.push_back(spelled);
  }
  return out;
}

std::string parentDirectory(const std::string& p) {
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

}  // namespace host
