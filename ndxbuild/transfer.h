// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The builder's one 16,384-byte transfer buffer: whole records are handed out
// of it while wp.sys is read, index entries collected in it while wp_sys.ndx is
// written. The input is closed before the output is created.
//
// The index is written to a temporary file beside it and moved over the old
// index only once complete, so a failed run leaves the old index as it was;
// the new index takes the old one's owner, group and mode (where there was
// none, those of wp.sys, so that a first index made by root is the BBS's as
// its database is), and an index that is a symbolic link stays one, the file
// it points to replaced. Or the index is collected in memory, for a caller
// that answers from it without writing the WP folder.
//
// A step that fails prints the builder's line for it on the run's console and
// returns false or null (openInput: its fatal end); the caller then ends the
// run (ndxbuild/fatal.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/index_entry.h"
#include "host/file.h"
#include "ndxbuild/console.h"
#include "ndxbuild/fatal.h"

namespace ndxbuild {

constexpr size_t kIoBufferSize = 16384;

class Transfer {
 public:
  // `ioSize`: the bytes of each read and write, kIoBufferSize for the builder
  // itself; a program that makes the index inside itself may take more.
  explicit Transfer(Console console = standardOutput(), size_t ioSize = kIoBufferSize)
      : console_(console), ioSize_(ioSize) {}
  // What a run that ended early leaves: the unfinished index is removed, the
  // files closed and the buffer released.
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Opens the input, allocates the buffer and fills it: kFileAccess when the
  // file fails (its line printed), kOutOfMemory when the buffer cannot be had.
  FatalEnd openInput(const std::string& path);
  // The open input, for reads at an offset apart from the records handed
  // out below, which they do not move (the layout's choice).
  host::File& inputFile() { return input_; }
  // The unread bytes: while reading, `bufferedBytes()` of them from `readPosition()` on.
  const unsigned char* readPosition() const { return readPosition_; }
  size_t bufferedBytes() const { return bufferedBytes_; }
  // The records of one fill, taken in place: where the next records lie and
  // how many whole ones of `length` bytes lie there (after a refill when not
  // one does; none when the input is exhausted), then how many of them were
  // taken. Null when the refill failed. The bytes left behind the last whole
  // record are dropped.
  const unsigned char* recordRun(size_t length, size_t& count) {
    if (bufferedBytes_ < length && !refill()) return nullptr;
    count = bufferedBytes_ / length;
    return readPosition_;
  }
  void recordsTaken(size_t count, size_t length) {
    readPosition_ += count * length;
    bufferedBytes_ -= count * length;
  }
  void closeInput();

  // Creates the output (a temporary file beside `path`).
  bool openOutput(const std::string& path);
  // Collects the output in `index` (emptied first) instead; closeOutput
  // then leaves the whole index there.
  void collectOutput(std::string& index);
  // Index entries made in place: where the next entries go and how many
  // whole ones fit there (after a write of those collected when none would),
  // then how many were made there. Null when that write failed.
  unsigned char* entryRoom(size_t& fit) {
    if (ioSize_ - bufferedBytes_ < formats::kIndexEntrySize && !flushOutput()) return nullptr;
    fit = (ioSize_ - bufferedBytes_) / formats::kIndexEntrySize;
    return writePosition_;
  }
  void entriesMade(size_t made) {
    writePosition_ += made * formats::kIndexEntrySize;
    bufferedBytes_ += made * formats::kIndexEntrySize;
  }
  // Writes what is collected, closes, puts the finished index in place and
  // releases the buffer.
  bool closeOutput();
  // Removes an unfinished output; the fatal ends call it. Safe to call any time.
  void discardOutput();

 private:
  // Moves the unread bytes to the front and reads more behind them.
  bool refill();
  bool flushOutput();

  Console console_;
  size_t ioSize_;
  unsigned char* ioBuffer_ = nullptr;
  size_t bufferedBytes_ = 0;  // reading: unread bytes from readPosition_ on;
                                // writing: collected bytes from the start
  unsigned char* readPosition_ = nullptr;
  unsigned char* writePosition_ = nullptr;
  host::File input_;
  std::string inputHostPath_;  // wp.sys, whose owner and mode a first index takes
  host::File output_;
  std::string* collected_ = nullptr;  // where the output goes when it is not a file
  std::string outputHostPath_;  // where the finished index goes
  std::string tempHostPath_;    // where it is written; empty when none is pending
};

}  // namespace ndxbuild
