// SPDX-License-Identifier: GPL-2.0-or-later
#include "ndxbuild/transfer.h"

#include <cstring>
#include <new>

#include "host/console.h"
#include "host/path.h"
#include "host/process.h"

namespace ndxbuild {

// Compatibility: the builder's messages for its files, byte for byte; the
// operators' scripts and notes quote them.

Transfer::~Transfer() {
  discardOutput();
  if (host::isOpen(input_)) host::closeFile(input_);
  if (host::isOpen(output_)) host::closeFile(output_);
  delete[] ioBuffer_;
}

bool Transfer::refill() {
  std::memmove(ioBuffer_, readPosition_, bufferedBytes_);
  size_t room = ioSize_ - bufferedBytes_;
  size_t got = 0;
  if (host::readNext(input_, ioBuffer_ + bufferedBytes_, room, got) != host::kOk) {
    say(console_, "Unable to read from input file.\n");
    return false;
  }
  readPosition_ = ioBuffer_;
  bufferedBytes_ += got;
  return true;
}

FatalEnd Transfer::openInput(const std::string& path) {
  if (host::openFile(input_, path, host::Access::kRead) != host::kOk) {
    say(console_, host::format("Unable to open %s for reading\n", path.c_str()));
    return FatalEnd::kFileAccess;
  }
  inputHostPath_ = input_.path;
  ioBuffer_ = new (std::nothrow) unsigned char[ioSize_];
  if (ioBuffer_ == nullptr) return FatalEnd::kOutOfMemory;
  size_t got = 0;
  if (host::readNext(input_, ioBuffer_, ioSize_, got) != host::kOk) {
    say(console_, host::format("Unable to read from file %s.\n", path.c_str()));
    return FatalEnd::kFileAccess;
  }
  bufferedBytes_ = got;
  readPosition_ = ioBuffer_;
  return FatalEnd::kNone;
}

void Transfer::closeInput() { host::closeFile(input_); }

bool Transfer::openOutput(const std::string& path) {
  // An index that is a symbolic link keeps it: the file it points to is the
  // one replaced, from a temporary file in that file's folder.
  outputHostPath_ = host::linkTargetPath(host::hostPath(path));
  // Named for this process: a server making a fresh index, or another run,
  // may be writing theirs beside it at the same time.
  tempHostPath_ = outputHostPath_ + "." + std::to_string(host::processNumber()) + ".tmp";
  const std::string leftOver = outputHostPath_ + ".tmp";  // the name of earlier builders' runs
  // The rename would replace an index we may not write, or fail only at the
  // end on a folder of that name: an index that exists must open for writing,
  // as emptying it in place would need. Opening without truncating keeps it.
  host::File existing;
  int existingError = host::openHostFile(existing, outputHostPath_, host::Access::kReadWrite);
  if (existingError == host::kOk) host::closeFile(existing);
  // The temporary file is made new: what a run that was killed left under
  // its name goes first, and so does a link planted there, which would
  // otherwise send the index over whatever file it names.
  if (existingError == host::kOk || existingError == host::kFileNotFound) {
    host::removeHostFileQuietly(leftOver);
    host::removeHostFileQuietly(tempHostPath_);
  }
  if ((existingError != host::kOk && existingError != host::kFileNotFound) ||
      host::createNewTransientHostFile(output_, tempHostPath_) != host::kOk) {
    tempHostPath_.clear();
    say(console_, host::format("Unable to open %s for writing\n", path.c_str()));
    return false;
  }
  // The new index takes the old one's owner, group and mode, so that a run as
  // another user (root, say) leaves the server an index it can still open;
  // a first index those of the database it indexes.
  host::takeOwnerAndMode(output_, existingError == host::kOk ? outputHostPath_ : inputHostPath_);
  writePosition_ = ioBuffer_;
  bufferedBytes_ = 0;
  return true;
}

void Transfer::collectOutput(std::string& index) {
  index.clear();
  collected_ = &index;
  writePosition_ = ioBuffer_;
  bufferedBytes_ = 0;
}

bool Transfer::flushOutput() {
  if (collected_ != nullptr) {
    collected_->append(reinterpret_cast<const char*>(ioBuffer_), bufferedBytes_);
  } else if (host::writeNext(output_, ioBuffer_, bufferedBytes_) != host::kOk) {
    say(console_, "Unable to write to output file.\n");
    return false;
  }
  writePosition_ = ioBuffer_;
  bufferedBytes_ = 0;
  return true;
}

bool Transfer::closeOutput() {
  if (!flushOutput()) return false;
  if (collected_ != nullptr) {
    collected_ = nullptr;
    delete[] ioBuffer_;
    ioBuffer_ = readPosition_ = writePosition_ = nullptr;
    return true;
  }
  // A close that fails may have lost written bytes: such an index must not
  // take the old one's place, so it counts as a failed write. Until it is
  // whole, the system removes it should the run be killed.
  if (host::keepFile(output_) != host::kOk || host::closeFile(output_) != host::kOk ||
      host::renameHostFile(tempHostPath_, outputHostPath_) != host::kOk) {
    say(console_, "Unable to write to output file.\n");
    return false;
  }
  tempHostPath_.clear();
  delete[] ioBuffer_;
  ioBuffer_ = readPosition_ = writePosition_ = nullptr;
  return true;
}

void Transfer::discardOutput() {
  if (tempHostPath_.empty()) return;
  host::closeFile(output_);
  host::removeHostFileQuietly(tempHostPath_);
  tempHostPath_.clear();
}

}  // namespace ndxbuild
