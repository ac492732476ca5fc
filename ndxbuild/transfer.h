#pragma once
// The builder's one 16,384-byte transfer buffer: whole records are handed out
// of it while wp.sys is read, index entries collected in it while wp_sys.ndx is
// written. The input is closed before the output is created.
//
// The index is written to a temporary file beside it and moved over the old
// index only once complete, so a failed run leaves the old index as it was;
// the new index takes the old one's owner, group and mode, and an index that
// is a symbolic link stays one, the file it points to replaced.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "formats/index_entry.h"

namespace ndxbuild {

constexpr size_t kIoBufferSize = 16384;

struct TransferState {
  unsigned char* ioBuffer = nullptr;
  uint16_t bufferedBytes = 0;  // reading: unread bytes from readPosition on;
                               // writing: collected bytes from the start
  unsigned char* readPosition = nullptr;
  unsigned char* writePosition = nullptr;
  long writes = 0;             // output writes issued, for tests
};

// The buffer's state; the per-record and per-entry steps below are inline,
// as they run once for every record and every entry.
extern TransferState transfer;
inline const TransferState& transferState() { return transfer; }

// Moves the unread bytes to the front and reads more behind them; fatal on failure.
void refill();

// Opens the input, allocates the buffer and fills it; fatal on failure.
void openInput(const std::string& path);
// The input's size in bytes; -1 when the system does not tell it.
int64_t inputSize();
// Hands out the next `length` bytes; false when fewer remain.
bool readRecord(unsigned char* destination, size_t length);
// The same without the copy: the next `length` bytes where they lie in the
// buffer, valid until the next read; null when fewer remain.
inline const unsigned char* nextRecord(size_t length) {
  if (transfer.bufferedBytes < length) refill();
  if (transfer.bufferedBytes < length) return nullptr;
  const unsigned char* record = transfer.readPosition;
  transfer.readPosition += length;
  transfer.bufferedBytes = static_cast<uint16_t>(transfer.bufferedBytes - length);
  return record;
}
// The same for a run of records taken in place, without the buffer's state
// updated for each: where the next records lie and how many whole ones of
// `length` bytes lie there (after a refill when not one does; none when the
// input is exhausted), then how many of them were taken. Each record is thus
// handed out, and the buffer refilled, just as nextRecord would.
inline const unsigned char* recordRun(size_t length, size_t& count) {
  if (transfer.bufferedBytes < length) refill();
  count = transfer.bufferedBytes / length;
  return transfer.readPosition;
}
inline void recordsTaken(size_t count, size_t length) {
  transfer.readPosition += count * length;
  transfer.bufferedBytes = static_cast<uint16_t>(transfer.bufferedBytes - count * length);
}
void closeInput();

// Creates the output (a temporary file beside `path`); fatal on failure.
void openOutput(const std::string& path);
void flushOutput();
// Collects `length` bytes, flushing first when they would not fit.
inline void writeBytes(const unsigned char* source, size_t length) {
  if (kIoBufferSize - transfer.bufferedBytes < length) flushOutput();
  std::memcpy(transfer.writePosition, source, length);
  transfer.writePosition += length;
  transfer.bufferedBytes = static_cast<uint16_t>(transfer.bufferedBytes + length);
}
// The same for many index entries, made in place without a call for each:
// where the next entries go and how many whole ones fit there (after a flush
// when none would), then how many were made there. Each entry is thus
// collected, and the buffer flushed, just as writeBytes would.
inline unsigned char* entryRoom(size_t& fit) {
  if (kIoBufferSize - transfer.bufferedBytes < formats::kIndexEntrySize) flushOutput();
  fit = (kIoBufferSize - transfer.bufferedBytes) / formats::kIndexEntrySize;
  return transfer.writePosition;
}
inline void entriesMade(size_t made) {
  transfer.writePosition += made * formats::kIndexEntrySize;
  transfer.bufferedBytes = static_cast<uint16_t>(transfer.bufferedBytes + made * formats::kIndexEntrySize);
}
// Flushes, closes, puts the finished index in place and releases the buffer.
void closeOutput();
// Removes an unfinished output; the fatal ends call it. Safe to call any time.
void discardOutput();
// Closes the input, discards an unfinished output and releases the buffer, as
// the end of the process would after a fatal end; for resetBuilder.
void resetTransfer();

}  // namespace ndxbuild
