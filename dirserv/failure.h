// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The failure rule: a file failure not handled in place ends the run at once.
// Each operation that fails gives back a Failure, which its callers hand up
// unchanged to runDirserv; there the run ends with one line on standard error
// naming the error number and the file (each control byte of its name shown
// as "?"), and that number as exit status. Nothing already written whole is
// undone.
#include <optional>
#include <string>
#include <utility>

#include "host/dos_error.h"

namespace dirserv {

struct Failure {
  int code = host::kOk;  // the DOS error number; kOk: none
  std::string file;      // as the report names it
  // For a configuration file read whole that lacks what the server needs:
  // what it lacks ("(ends before configuration line 5, ...)"); else "".
  std::string detail;

  bool failed() const { return code != host::kOk; }
};

// A failure of `dosError` on `file`, or none when `dosError` is 0.
inline Failure failureOf(int dosError, const std::string& file) {
  if (dosError == host::kOk) return Failure{};
  return Failure{dosError, file, ""};
}

// What an operation that makes a value gives back: the value, or the failure
// that kept it from being made. (One that makes none returns a Failure.)
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  // REQUIRES: failure.failed()
  Result(Failure failure) : failure_(std::move(failure)) {}

  bool failed() const { return failure_.failed(); }
  const Failure& failure() const { return failure_; }
  // REQUIRES: !failed()
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Failure failure_;
};

// The report's one line, "\n" included.
std::string failureReport(const Failure& failure);

}  // namespace dirserv
