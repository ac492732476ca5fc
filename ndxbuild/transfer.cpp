#include "ndxbuild/transfer.h"

#include <cstring>

#include "host/console.h"
#include "host/file.h"
#include "host/path.h"
#include "ndxbuild/fatal.h"

namespace ndxbuild {
namespace {

host::File input;
host::File output;
std::string outputHostPath;  // where the finished index goes
std::string tempHostPath;    // where it is written; empty when none is pending

}  // namespace

TransferState transfer;

void refill() {
  std::memmove(transfer.ioBuffer, transfer.readPosition, transfer.bufferedBytes);
  size_t room = kIoBufferSize - transfer.bufferedBytes;
  size_t got = 0;
  if (host::readNext(input, transfer.ioBuffer + transfer.bufferedBytes, room, got) != host::kOk) {
    host::consoleOut("Unable to read from input file.\n");
    failFileAccess();
  }
  transfer.readPosition = transfer.ioBuffer;
  transfer.bufferedBytes = static_cast<uint16_t>(transfer.bufferedBytes + got);
}

void openInput(const std::string& path) {
  if (host::openFile(input, path, host::Access::kRead) != host::kOk) {
    host::consoleOut(host::format("Unable to open %s for reading\n", path.c_str()));
    failFileAccess();
  }
  transfer = TransferState{};
  transfer.ioBuffer = new unsigned char[kIoBufferSize];
  size_t got = 0;
  if (host::readNext(input, transfer.ioBuffer, kIoBufferSize, got) != host::kOk) {
    host::consoleOut(host::format("Unable to read from file %s.\n", path.c_str()));
    failFileAccess();
  }
  transfer.bufferedBytes = static_cast<uint16_t>(got);
  transfer.readPosition = transfer.ioBuffer;
}

bool readRecord(unsigned char* destination, size_t length) {
  const unsigned char* record = nextRecord(length);
  if (record == nullptr) return false;
  std::memcpy(destination, record, length);
  return true;
}

int64_t inputSize() {
  int64_t size = 0;
  return host::fileSize(input, size) == host::kOk ? size : -1;
}

void closeInput() { host::closeFile(input); }

void openOutput(const std::string& path) {
  // An index that is a symbolic link keeps it: the file it points to is the
  // one replaced, from a temporary file in that file's folder.
  outputHostPath = host::linkTargetPath(host::hostPath(path));
  tempHostPath = outputHostPath + ".tmp";
  // The rename would replace an index we may not write, or fail only at the
  // end on a folder of that name: an index that exists must open for writing,
  // as emptying it in place would need. Opening without truncating keeps it.
  host::File existing;
  int existingError = host::openHostFile(existing, outputHostPath, host::Access::kReadWrite);
  if (existingError == host::kOk) host::closeFile(existing);
  // The temporary file is made new: what a run that was killed left under
  // its name goes first, and so does a link planted there, which would
  // otherwise send the index over whatever file it names.
  if (existingError == host::kOk || existingError == host::kFileNotFound) host::removeHostFile(tempHostPath);
  if ((existingError != host::kOk && existingError != host::kFileNotFound) ||
      host::createNewTransientHostFile(output, tempHostPath) != host::kOk) {
    tempHostPath.clear();
    host::consoleOut(host::format("Unable to open %s for writing\n", path.c_str()));
    failFileAccess();
  }
  // The new index takes the old one's owner, group and mode, so that a run as
  // another user (root, say) leaves the server an index it can still open.
  if (existingError == host::kOk) host::takeOwnerAndMode(output, outputHostPath);
  transfer.writePosition = transfer.ioBuffer;
  transfer.bufferedBytes = 0;
}

void flushOutput() {
  ++transfer.writes;
  if (host::writeNext(output, transfer.ioBuffer, transfer.bufferedBytes) != host::kOk) {
    host::consoleOut("Unable to write to output file.\n");
    failFileAccess();
  }
  transfer.writePosition = transfer.ioBuffer;
  transfer.bufferedBytes = 0;
}

void closeOutput() {
  flushOutput();
  // A close that fails may have lost written bytes: such an index must not
  // take the old one's place, so it counts as a failed write. Until it is
  // whole, the system removes it should the run be killed.
  if (host::keepFile(output) != host::kOk || host::closeFile(output) != host::kOk ||
      host::renameHostFile(tempHostPath, outputHostPath) != host::kOk) {
    host::consoleOut("Unable to write to output file.\n");
    failFileAccess();
  }
  tempHostPath.clear();
  delete[] transfer.ioBuffer;
  transfer.ioBuffer = transfer.readPosition = transfer.writePosition = nullptr;
}

void discardOutput() {
  if (tempHostPath.empty()) return;
  host::closeFile(output);
  host::removeHostFile(tempHostPath);
  tempHostPath.clear();
}

void resetTransfer() {
  discardOutput();
  if (host::isOpen(input)) host::closeFile(input);
  if (host::isOpen(output)) host::closeFile(output);
  delete[] transfer.ioBuffer;
  transfer = TransferState{};
}

}  // namespace ndxbuild
