// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/memory/tree.h"

#include <cerrno>

#include "host/memory/memory_host.h"

namespace host::memtree {

State& state() {
  static State* s = new State;  // never freed: files may be closed at exit
  return *s;
}

std::vector<std::string> componentsOf(const std::string& hostPath) {
  std::string full = !hostPath.empty() && hostPath[0] == '/' ? hostPath : state().current + "/" + hostPath;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < full.size()) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  return parts;
}

namespace {

// A path walked from `start` one component at a time, in place: the
// server opens its few files again and again, each open looks a path up
// several times, and the harnesses run thousands of times a second. The
// folders on the way are held by the tree, so only the two ends are
// counted references.
Where walk(const NodePtr& start, std::string_view path) {
  Where w;
  const NodePtr* folder = &start;
  size_t i = 0;
  std::string_view last;
  bool any = false;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (any) {
      auto found = (*folder)->entries.find(last);
      if (found == (*folder)->entries.end()) {
        w.err = ENOENT;
        return w;
      }
      if (!found->second->folder) {
        w.err = ENOTDIR;
        return w;
      }
      folder = &found->second;
    }
    last = part;
    any = true;
  }
  if (!any) {
    w.node = *folder;
    return w;
  }
  w.parent = *folder;
  w.name = last;
  auto found = (*folder)->entries.find(last);
  if (found != (*folder)->entries.end()) w.node = found->second;
  return w;
}

}  // namespace

Where locate(const std::string& hostPath) {
  State& s = state();
  bool absolute = !hostPath.empty() && hostPath[0] == '/';
  if (hostPath.find("..") == std::string::npos) return walk(absolute ? s.root : s.currentNode, hostPath);
  // ".." taken by name, as the programs' paths never meet it through a link.
  std::string worked;
  for (const std::string& part : componentsOf(hostPath)) worked += "/" + part;
  return walk(s.root, worked);
}

}  // namespace host::memtree

namespace host::memory {

std::string absolutePath(const std::string& hostPath) {
  std::string out;
  for (const std::string& part : memtree::componentsOf(hostPath)) out += "/" + part;
  return out.empty() ? "/" : out;
}

}  // namespace host::memory
