#include "ndxbuild/transfer.h"

#include <cstring>

#include "host/console.h"
#include "host/file.h"
#include "host/path.h"
#include "ndxbuild/fatal.h"

namespace ndxbuild {
namespace {

TransferState state;
host::File input;
host::File output;
std::string outputHostPath;  // where the finished index goes
std::string tempHostPath;    // where it is written; empty when none is pending

void refill() {
  std::memmove(state.ioBuffer, state.readPosition, state.bufferedBytes);
  size_t room = kIoBufferSize - state.bufferedBytes;
  size_t got = 0;
  if (host::readNext(input, state.ioBuffer + state.bufferedBytes, room, got) != host::kOk) {
    host::consoleOut("Unable to read from input file.\n");
    failFileAccess();
  }
  state.readPosition = state.ioBuffer;
  state.bufferedBytes = static_cast<uint16_t>(state.bufferedBytes + got);
}

}  // namespace

const TransferState& transferState() { return state; }

void openInput(const std::string& path) {
  if (host::openFile(input, path, host::Access::kRead) != host::kOk) {
    host::consoleOut(host::format("Unable to open %s for reading\n", path.c_str()));
    failFileAccess();
  }
  state = TransferState{};
  state.ioBuffer = new unsigned char[kIoBufferSize];
  size_t got = 0;
  if (host::readNext(input, state.ioBuffer, kIoBufferSize, got) != host::kOk) {
    host::consoleOut(host::format("Unable to read from file %s.\n", path.c_str()));
    failFileAccess();
  }
  state.bufferedBytes = static_cast<uint16_t>(got);
  state.readPosition = state.ioBuffer;
}

const unsigned char* nextRecord(size_t length) {
  if (state.bufferedBytes < length) refill();
  if (state.bufferedBytes < length) return nullptr;
  const unsigned char* record = state.readPosition;
  state.readPosition += length;
  state.bufferedBytes = static_cast<uint16_t>(state.bufferedBytes - length);
  return record;
}

bool readRecord(unsigned char* destination, size_t length) {
  const unsigned char* record = nextRecord(length);
  if (record == nullptr) return false;
  std::memcpy(destination, record, length);
  return true;
}

void closeInput() { host::closeFile(input); }

void openOutput(const std::string& path) {
  outputHostPath = host::hostPath(path);
  tempHostPath = outputHostPath + ".tmp";
  // The rename would replace an index we may not write, or fail only at the
  // end on a folder of that name: an index that exists must open for writing,
  // as emptying it in place would need. Opening without truncating keeps it.
  host::File existing;
  int existingError = host::openHostFile(existing, outputHostPath, host::Access::kReadWrite);
  if (existingError == host::kOk) host::closeFile(existing);
  if ((existingError != host::kOk && existingError != host::kFileNotFound) ||
      host::createHostFile(output, tempHostPath) != host::kOk) {
    tempHostPath.clear();
    host::consoleOut(host::format("Unable to open %s for writing\n", path.c_str()));
    failFileAccess();
  }
  state.writePosition = state.ioBuffer;
  state.bufferedBytes = 0;
}

void writeBytes(const unsigned char* source, size_t length) {
  if (kIoBufferSize - state.bufferedBytes < length) flushOutput();
  std::memcpy(state.writePosition, source, length);
  state.writePosition += length;
  state.bufferedBytes = static_cast<uint16_t>(state.bufferedBytes + length);
}

void flushOutput() {
  ++state.writes;
  if (host::writeNext(output, state.ioBuffer, state.bufferedBytes) != host::kOk) {
    host::consoleOut("Unable to write to output file.\n");
    failFileAccess();
  }
  state.writePosition = state.ioBuffer;
  state.bufferedBytes = 0;
}

void closeOutput() {
  flushOutput();
  // A close that fails may have lost written bytes: such an index must not
  // take the old one's place, so it counts as a failed write.
  if (host::closeFile(output) != host::kOk ||
      host::renameHostFile(tempHostPath, outputHostPath) != host::kOk) {
    host::consoleOut("Unable to write to output file.\n");
    failFileAccess();
  }
  tempHostPath.clear();
  delete[] state.ioBuffer;
  state.ioBuffer = state.readPosition = state.writePosition = nullptr;
}

void discardOutput() {
  if (tempHostPath.empty()) return;
  host::closeFile(output);
  host::removeHostFile(tempHostPath);
  tempHostPath.clear();
}

}  // namespace ndxbuild
