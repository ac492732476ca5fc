// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The memory host's tree, shared by its files (not for its users, who have
// memory_host.h). Open files hold their node, so that a file deleted or
// renamed over while open stays readable through them, as on POSIX.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host::memtree {

struct Node;
using NodePtr = std::shared_ptr<Node>;

struct Node {
  bool folder = false;
  std::string bytes;
  int64_t modified = 0;
  std::map<std::string, NodePtr, std::less<>> entries;  // of a folder, by bytes
};

struct State {
  NodePtr root = std::make_shared<Node>(Node{true, {}, 0, {}});
  std::string current = "/";
  NodePtr currentNode = root;  // while it stays in the tree
  int64_t now = 0;
};
State& state();

// Where a host path leads: the folder that holds its last component and what
// is there under that name (null when nothing). `parent` is null, and `err`
// ENOENT or ENOTDIR, when a folder on the way is missing or a file.
struct Where {
  NodePtr parent;
  std::string name;  // empty for the root
  NodePtr node;
  int err = 0;
};
Where locate(const std::string& hostPath);

// The components of the path from the root, "." and ".." worked out by name.
std::vector<std::string> componentsOf(const std::string& hostPath);

}  // namespace host::memtree
