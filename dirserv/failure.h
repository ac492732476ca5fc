#pragma once
// The failure rule: a file failure not handled in place ends the run at once
// with one line on standard error naming the error number and the file (each
// control byte of its name shown as "?"), and that number as exit status.
// Nothing already written whole is undone.
#include <string>

namespace dirserv {

[[noreturn]] void stopOnFailure(int dosError, const std::string& file);
// The same report for a configuration file read whole that lacks what the
// server needs: a failed read (100), the file, then what it lacks.
[[noreturn]] void stopOnShortConfiguration(const std::string& file, const std::string& lack);

// Stops when `dosError` is not 0.
inline void check(int dosError, const std::string& file) {
  if (dosError != 0) stopOnFailure(dosError, file);
}

// What the report says of an error number.
const char* describeError(int dosError);

}  // namespace dirserv
