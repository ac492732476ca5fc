// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/memory/memory_host.h"

#include "host/file.h"
#include "host/memory/tree.h"
#include "host/posix/folder_lookup.h"

namespace host::memory {

// The console's and the speaker's records (host/memory/console.cpp, speaker.cpp).
void clearConsole();
void clearSpeaker();

void reset() {
  closeAllFiles();
  memtree::State& s = memtree::state();
  s = memtree::State{};
  s.now = kStartTime;
  forgetResolvedFolders();
  clearConsole();
  clearSpeaker();
}

bool makeFolders(const std::string& hostPath) {
  memtree::NodePtr folder = memtree::state().root;
  for (const std::string& part : memtree::componentsOf(hostPath)) {
    memtree::NodePtr& next = folder->entries[part];
    if (!next) next = std::make_shared<memtree::Node>(memtree::Node{true, {}, memtree::state().now, {}});
    if (!next->folder) return false;
    folder = next;
  }
  return true;
}

bool changeFolder(const std::string& hostPath) {
  memtree::NodePtr node = memtree::locate(hostPath).node;
  if (!node || !node->folder) return false;
  memtree::state().current = absolutePath(hostPath);
  memtree::state().currentNode = node;
  return true;
}

bool putFile(const std::string& hostPath, std::string_view bytes) {
  memtree::Where w = memtree::locate(hostPath);
  if (!w.parent || (w.node && w.node->folder)) return false;
  if (!w.node) w.node = w.parent->entries[w.name] = std::make_shared<memtree::Node>();
  w.node->bytes.assign(bytes.data(), bytes.size());
  w.node->modified = memtree::state().now;
  return true;
}

bool getFile(const std::string& hostPath, std::string& bytes) {
  memtree::NodePtr node = memtree::locate(hostPath).node;
  if (!node || node->folder) return false;
  bytes = node->bytes;
  return true;
}

bool exists(const std::string& hostPath) { return memtree::locate(hostPath).node != nullptr; }

std::vector<std::string> folderEntries(const std::string& hostPath) {
  std::vector<std::string> names;
  memtree::NodePtr node = memtree::locate(hostPath).node;
  if (node && node->folder) {
    for (const auto& entry : node->entries) names.push_back(entry.first);
  }
  return names;
}

bool setFileAge(const std::string& hostPath, int64_t seconds) {
  memtree::NodePtr node = memtree::locate(hostPath).node;
  if (!node) return false;
  node->modified = memtree::state().now - seconds;
  return true;
}

}  // namespace host::memory
