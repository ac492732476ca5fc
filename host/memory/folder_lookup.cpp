// SPDX-License-Identifier: GPL-2.0-or-later
// The look-ups of the case-matching path layer on the memory tree.
#include "host/posix/folder_lookup.h"

#include "host/memory/tree.h"

namespace host {

bool entryExists(const std::string& hp) { return memtree::locate(hp).node != nullptr; }

bool isFolder(const std::string& hp) {
  memtree::NodePtr node = memtree::locate(hp).node;
  return node && node->folder;
}

bool findInFolder(const std::string& dir, std::string_view name, std::string& found, bool& readable) {
  memtree::NodePtr folder = memtree::locate(dir.empty() ? "." : dir).node;
  readable = folder && folder->folder;
  if (!readable) return false;
  for (const auto& [entry, node] : folder->entries) {
    if (sameIgnoringCase(entry, name)) {
      found = entry;
      return true;
    }
  }
  return false;
}

}  // namespace host
