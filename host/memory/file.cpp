// SPDX-License-Identifier: GPL-2.0-or-later
// host/file.h on the memory tree. Each operation takes the fault seam where
// the POSIX host does, and fails where it would with the errno it would get,
// mapped by the same functions.
#include "host/file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "host/dos_error.h"
#include "host/fault.h"
#include "host/memory/memory_host.h"
#include "host/memory/tree.h"
#include "host/path.h"

namespace host {
namespace {

using memtree::NodePtr;
using memtree::Where;

struct OpenFile {
  NodePtr node;  // null for a free slot
  int64_t position = 0;
  bool writable = false;
  bool unnamed = false;  // made by createNewTransientHostFile, not yet kept
};

// Open files by handle; a handle is its slot's index, the lowest free one
// taken, as descriptors are.
std::vector<OpenFile>& openFiles() {
  static auto* files = new std::vector<OpenFile>;
  return *files;
}

OpenFile* openOf(const File& f) {
  std::vector<OpenFile>& files = openFiles();
  if (f.handle < 0 || static_cast<size_t>(f.handle) >= files.size()) return nullptr;
  OpenFile& o = files[static_cast<size_t>(f.handle)];
  return o.node ? &o : nullptr;
}

// A slot for the node, or -1 with EMFILE.
FileHandle takeSlot(const NodePtr& node, bool writable, bool unnamed) {
  std::vector<OpenFile>& files = openFiles();
  size_t slot = 0;
  while (slot < files.size() && files[slot].node) ++slot;
  if (slot >= memory::kOpenFileLimit) return kNoFile;
  if (slot == files.size()) files.emplace_back();
  files[slot] = OpenFile{node, 0, writable, unnamed};
  return static_cast<FileHandle>(slot);
}

void touch(memtree::Node& n) { n.modified = memtree::state().now; }

// Opens an existing file without the fault seam: 0, or the errno the POSIX
// host would get (EISDIR for a folder opened for writing); `folderForReading`
// set for a folder opened for reading, which the POSIX host refuses itself.
int openRaw(File& f, const std::string& hp, bool writable, bool& folderForReading) {
  folderForReading = false;
  Where w = memtree::locate(hp);
  if (w.err != 0) return w.err;
  if (!w.node) return ENOENT;
  if (w.node->folder) {
    if (writable) return EISDIR;
    folderForReading = true;
    return 0;
  }
  FileHandle h = takeSlot(w.node, writable, false);
  if (h == kNoFile) return EMFILE;
  f.handle = h;
  return 0;
}

int finishOpen(File& f, const std::string& hp, int err, bool folderForReading) {
  f.path = hp;
  if (folderForReading) return kAccessDenied;
  return err != 0 ? dosErrorFromOpen(err, hp.c_str()) : kOk;
}

// Makes a file under the name: emptied when there (`exclusive` false), or
// EEXIST (`exclusive` true). 0 or the errno.
int createRaw(File& f, const std::string& hp, bool exclusive) {
  Where w = memtree::locate(hp);
  if (w.err != 0) return w.err;
  if (!w.parent) return exclusive ? EEXIST : EISDIR;  // the root
  if (w.node && exclusive) return EEXIST;
  if (w.node && w.node->folder) return EISDIR;
  NodePtr node = w.node ? w.node : std::make_shared<memtree::Node>();
  FileHandle h = takeSlot(node, true, false);
  if (h == kNoFile) return EMFILE;
  node->bytes.clear();
  touch(*node);
  w.parent->entries[w.name] = node;
  f.handle = h;
  return 0;
}

int createNewNamed(File& f, const std::string& hp) {
  int err = createRaw(f, hp, true);
  if (err == EEXIST) return kFileExists;
  return finishOpen(f, hp, err, false);
}

// Removes the name; 0 or the errno.
int unlinkRaw(const std::string& hp) {
  Where w = memtree::locate(hp);
  if (w.err != 0) return w.err;
  if (!w.node) return ENOENT;
  if (w.node->folder) return EISDIR;
  w.parent->entries.erase(w.name);
  return 0;
}

int readFrom(OpenFile& o, int64_t offset, void* dst, size_t n, size_t& got) {
  if (offset < 0) return dosErrorFromIo(EINVAL, kReadFault);
  const std::string& bytes = o.node->bytes;
  if (offset >= static_cast<int64_t>(bytes.size())) return kOk;
  got = std::min(n, bytes.size() - static_cast<size_t>(offset));
  std::memcpy(dst, bytes.data() + offset, got);
  return kOk;
}

int writeTo(OpenFile& o, int64_t offset, const void* src, size_t n) {
  if (!o.writable) return dosErrorFromIo(EBADF, kWriteFault);
  if (offset < 0) return dosErrorFromIo(EINVAL, kWriteFault);
  if (n == 0) return kOk;
  if (offset > memory::kDiskRoom || static_cast<int64_t>(n) > memory::kDiskRoom - offset) {
    return dosErrorFromIo(ENOSPC, kWriteFault);
  }
  std::string& bytes = o.node->bytes;
  size_t end = static_cast<size_t>(offset) + n;
  if (bytes.size() < end) bytes.resize(end, '\0');
  std::memcpy(bytes.data() + offset, src, n);
  touch(*o.node);
  return kOk;
}

}  // namespace

int openHostFile(File& f, const std::string& hp, Access access) {
  f.handle = kNoFile;
  f.path = hp;
  if (int err = takeFault(FileOperation::kOpen, hp)) return dosErrorFromOpen(err, hp.c_str());
  bool folder = false;
  int err = openRaw(f, hp, access == Access::kReadWrite, folder);
  return finishOpen(f, hp, err, folder);
}

int openFile(File& f, std::string_view dosPath, Access access) {
  std::string folder, name;
  if (!hostFolderAndName(dosPath, folder, name)) return openHostFile(f, hostPath(dosPath), access);
  f.handle = kNoFile;
  f.path = folder + name;
  if (int err = takeFault(FileOperation::kOpen, f.path)) return dosErrorFromOpen(err, f.path.c_str());
  // The usual spellings first, then the folder scanned, as on POSIX.
  bool writable = access == Access::kReadWrite;
  bool isFolder = false;
  int err = openRaw(f, f.path, writable, isFolder);
  if (err != ENOENT) return finishOpen(f, f.path, err, isFolder);
  std::vector<std::string> spellings = usualSpellings(name);
  for (size_t n = 1; n < spellings.size(); ++n) {
    std::string hp = folder + spellings[n];
    err = openRaw(f, hp, writable, isFolder);
    if (err != ENOENT) return finishOpen(f, hp, err, isFolder);
  }
  std::string hp = hostPath(dosPath);
  err = openRaw(f, hp, writable, isFolder);
  return finishOpen(f, hp, err, isFolder);
}

int createHostFile(File& f, const std::string& hp) {
  f.handle = kNoFile;
  f.path = hp;
  if (int err = takeFault(FileOperation::kCreate, hp)) return dosErrorFromOpen(err, hp.c_str());
  return finishOpen(f, hp, createRaw(f, hp, false), false);
}

int createFile(File& f, std::string_view dosPath) { return createHostFile(f, hostPath(dosPath)); }

int createNewHostFile(File& f, const std::string& hp) {
  f.handle = kNoFile;
  f.path = hp;
  if (int err = takeFault(FileOperation::kCreate, hp)) return dosErrorFromOpen(err, hp.c_str());
  return createNewNamed(f, hp);
}

int createNewFile(File& f, std::string_view dosPath) { return createNewHostFile(f, hostPath(dosPath)); }

int createScratchFile(File& f, const std::string& folder, const std::string& stem, const std::string& extension) {
  // As on POSIX: made new, then its name taken away at once.
  const std::string base = folder + "/" + stem + ".1";
  int err = kFileExists;
  for (int n = 0; err == kFileExists && n < 100; ++n) {
    std::string hp = base;
    if (n > 0) hp += '.' + std::to_string(n);
    hp += extension;
    err = createNewHostFile(f, hp);
    if (err == kOk) unlinkRaw(hp);
  }
  return err;
}

int createNewTransientHostFile(File& f, const std::string& hp) {
  f.handle = kNoFile;
  f.path = hp;
  if (int err = takeFault(FileOperation::kCreate, hp)) return dosErrorFromOpen(err, hp.c_str());
  // An unnamed file in the folder, as O_TMPFILE makes it: the name is not
  // looked at until keepFile.
  Where folder = memtree::locate(parentDirectory(hp));
  if (folder.node && folder.node->folder) {
    NodePtr node = std::make_shared<memtree::Node>();
    touch(*node);
    FileHandle h = takeSlot(node, true, true);
    if (h == kNoFile) return dosErrorFromOpen(EMFILE, hp.c_str());
    f.handle = h;
    return kOk;
  }
  return createNewNamed(f, hp);
}

int keepFile(File& f) {
  OpenFile* o = openOf(f);
  if (o == nullptr) return kFileNotOpen;
  if (!o->unnamed) return kOk;
  Where w = memtree::locate(f.path);
  if (w.err != 0 || !w.parent) return dosErrorFromIo(w.err != 0 ? w.err : EEXIST, kWriteFault);
  if (w.node) return dosErrorFromIo(EEXIST, kWriteFault);
  w.parent->entries[w.name] = o->node;
  o->unnamed = false;
  return kOk;
}

int reopenForReading(File& f, File& other) {
  other.handle = kNoFile;
  other.path = f.path;
  OpenFile* o = openOf(f);
  if (o == nullptr) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kOpen, f.path)) return dosErrorFromOpen(err, f.path.c_str());
  NodePtr node = o->node;
  other.handle = takeSlot(node, false, false);
  return other.handle == kNoFile ? dosErrorFromOpen(EMFILE, f.path.c_str()) : kOk;
}

int readAt(File& f, int64_t offset, void* dst, size_t n, size_t& got) {
  got = 0;
  OpenFile* o = openOf(f);
  if (o == nullptr) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kRead, f.path)) return dosErrorFromIo(err, kReadFault);
  return readFrom(*o, offset, dst, n, got);
}

int readNext(File& f, void* dst, size_t n, size_t& got) {
  got = 0;
  OpenFile* o = openOf(f);
  if (o == nullptr) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kRead, f.path)) return dosErrorFromIo(err, kReadFault);
  int err = readFrom(*o, o->position, dst, n, got);
  o->position += static_cast<int64_t>(got);
  return err;
}

int writeAt(File& f, int64_t offset, const void* src, size_t n) {
  OpenFile* o = openOf(f);
  if (o == nullptr) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kWrite, f.path)) return dosErrorFromIo(err, kWriteFault);
  return writeTo(*o, offset, src, n);
}

int writeNext(File& f, const void* src, size_t n) {
  OpenFile* o = openOf(f);
  if (o == nullptr) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kWrite, f.path)) return dosErrorFromIo(err, kWriteFault);
  int err = writeTo(*o, o->position, src, n);
  if (err == kOk) o->position += static_cast<int64_t>(n);
  return err;
}

int fileSize(File& f, int64_t& size) {
  size = 0;
  OpenFile* o = openOf(f);
  if (o == nullptr) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kSize, f.path)) return dosErrorFromIo(err, kReadFault);
  size = static_cast<int64_t>(o->node->bytes.size());
  return kOk;
}

int truncateFile(File& f, int64_t size) {
  OpenFile* o = openOf(f);
  if (o == nullptr) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kTruncate, f.path)) return dosErrorFromIo(err, kWriteFault);
  // ftruncate refuses a file not open for writing with EINVAL.
  if (!o->writable || size < 0) return dosErrorFromIo(EINVAL, kWriteFault);
  if (size > memory::kDiskRoom) return dosErrorFromIo(EFBIG, kWriteFault);
  o->node->bytes.resize(static_cast<size_t>(size), '\0');
  touch(*o->node);
  return kOk;
}

int closeFile(File& f) {
  OpenFile* o = openOf(f);
  f.handle = kNoFile;
  if (o == nullptr) return kFileNotOpen;
  *o = OpenFile{};
  int err = takeFault(FileOperation::kClose, f.path);
  return err ? dosErrorFromIo(err, kWriteFault) : kOk;
}

void releaseFile(File& f) {
  OpenFile* o = openOf(f);
  f.handle = kNoFile;
  if (o != nullptr) *o = OpenFile{};
}

int renameHostFile(const std::string& from, const std::string& to) {
  if (int err = takeFault(FileOperation::kRename, to)) return dosErrorFromOpen(err, to.c_str());
  Where source = memtree::locate(from);
  Where target = memtree::locate(to);
  int err = source.err != 0 ? source.err : !source.node ? ENOENT : target.err;
  if (err == 0 && source.node == target.node) return kOk;
  if (err == 0 && !source.parent) err = EBUSY;
  if (err == 0 && !target.parent) err = EBUSY;
  if (err == 0 && target.node && target.node->folder != source.node->folder) {
    err = target.node->folder ? EISDIR : ENOTDIR;
  }
  if (err == 0 && target.node && target.node->folder && !target.node->entries.empty()) err = ENOTEMPTY;
  if (err != 0) return dosErrorFromOpen(err, to.c_str());
  NodePtr node = source.node;
  source.parent->entries.erase(source.name);
  target.parent->entries[target.name] = node;
  return kOk;
}

void removeHostFileQuietly(const std::string& hp) { unlinkRaw(hp); }

int deleteHostFile(const std::string& hp) {
  if (int err = takeFault(FileOperation::kDelete, hp)) return dosErrorFromOpen(err, hp.c_str());
  if (int err = unlinkRaw(hp)) return dosErrorFromOpen(err, hp.c_str());
  return kOk;
}

int deleteFileFollowingLinks(const std::string& hp) {
  // No links here; the path is made absolute as realpath makes it.
  return deleteHostFile(memory::exists(hp) ? memory::absolutePath(hp) : hp);
}

bool isFile(std::string_view dosPath) {
  Where w = memtree::locate(hostPath(dosPath));
  return w.err == 0 && w.node && !w.node->folder;
}

int fileAgeSeconds(const std::string& hp, int64_t& seconds) {
  seconds = 0;
  Where w = memtree::locate(hp);
  if (w.err != 0 || !w.node) return dosErrorFromOpen(w.err != 0 ? w.err : ENOENT, hp.c_str());
  seconds = memtree::state().now - w.node->modified;
  return kOk;
}

int fileWriteTime(const std::string& hp, int64_t& time) {
  time = 0;
  Where w = memtree::locate(hp);
  if (w.err != 0 || !w.node) return dosErrorFromOpen(w.err != 0 ? w.err : ENOENT, hp.c_str());
  time = w.node->modified;
  return kOk;
}

std::string linkTargetPath(const std::string& hp) { return hp; }

void takeOwnerAndMode(File&, const std::string&) {}

void closeAllFiles() { openFiles().clear(); }

namespace memory {

size_t openFileCount() {
  size_t n = 0;
  for (const OpenFile& o : openFiles()) if (o.node) ++n;
  return n;
}

}  // namespace memory
}  // namespace host
