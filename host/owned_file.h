// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An open file with one owner, which closes it when it goes, on whatever path
// the code leaves by, as the end of the process would (releaseFile). A close
// whose result counts is made by hand first (closeFile or closeText on the
// file), and reported; the owner then finds the file closed and leaves it.
// Move-only: one file, one closer.
#include <utility>

#include "host/file.h"
#include "host/text_file.h"

namespace host {

template <typename T>
class Owned {
 public:
  Owned() = default;
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : held_(std::move(other.held_)) { forget(other.held_); }
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      closeQuietly();
      held_ = std::move(other.held_);
      forget(other.held_);
    }
    return *this;
  }
  ~Owned() { closeQuietly(); }

  T& operator*() { return held_; }
  T* operator->() { return &held_; }

 private:
  static void forget(File& f) { f.handle = kNoFile; }
  static void forget(TextFile& t) { t.file.handle = kNoFile; }
  static File& fileOf(File& f) { return f; }
  static File& fileOf(TextFile& t) { return t.file; }
  // On an early return the failure that caused it is what the caller
  // reports; the close's own result would add nothing.
  void closeQuietly() { releaseFile(fileOf(held_)); }

  T held_;
};

using OwnedFile = Owned<File>;
using OwnedText = Owned<TextFile>;

}  // namespace host
