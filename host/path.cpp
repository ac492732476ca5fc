#include "host/path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

namespace host {
namespace {

bool exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

bool sameIgnoringCase(const char* a, std::string_view b) {
  size_t n = std::strlen(a);
  if (n != b.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The entry of `dir` that matches `name` without regard to case, or `name`
// itself when none does. The first match in directory order wins.
std::string matchInDirectory(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::string(name);
  std::string found(name);
  while (dirent* e = ::readdir(d)) {
    if (sameIgnoringCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string hostPath(std::string_view dos) {
  if (dos.size() >= 2 && dos[1] == ':' &&
      ((dos[0] >= 'A' && dos[0] <= 'Z') || (dos[0] >= 'a' && dos[0] <= 'z'))) {
    dos.remove_prefix(2);
  }
  bool absolute = !dos.empty() && (dos[0] == '\\' || dos[0] == '/');

  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < dos.size()) {
    size_t j = i;
    while (j < dos.size() && dos[j] != '\\' && dos[j] != '/') ++j;
    if (j > i) parts.push_back(dos.substr(i, j - i));
    i = j + 1;
  }

  std::string out = absolute ? "/" : "";
  bool resolving = true;  // once a component is missing, nothing below it can exist
  for (size_t k = 0; k < parts.size(); ++k) {
    std::string_view part = parts[k];
    std::string dir = out.empty() ? "." : out;
    std::string candidate = out + std::string(part);
    std::string name(part);
    if (resolving && part != "." && part != "..") {
      if (!exists(candidate)) {
        name = matchInDirectory(dir, part);
        candidate = out + name;
        if (!exists(candidate)) resolving = false;
      }
    }
    out = candidate;
    if (k + 1 < parts.size()) out += '/';
  }
  if (out.empty()) out.push_back('.');  // an empty relative path is the current folder
  return out;
}

std::string parentDirectory(const std::string& p) {
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

}  // namespace host
