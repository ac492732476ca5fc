#include "dirserv/failure.h"

#include <string>

#include "host/console.h"
#include "host/dos_error.h"

namespace dirserv {

const char* describeError(int dosError) {
  switch (dosError) {
    case host::kFileNotFound: return "file not found";
    case host::kPathNotFound: return "path not found";
    case host::kTooManyOpenFiles: return "too many open files";
    case host::kAccessDenied: return "access denied";
    case host::kReadFault: return "failed read";
    case host::kWriteFault: return "failed write";
    case host::kFileNotOpen: return "file not open";
    default: return "file error";
  }
}

namespace {

// The name comes from init.srv or the command line and may hold any byte;
// control bytes and DEL show as "?", so that the report stays one line.
std::string shownName(const std::string& file) {
  std::string shown = file;
  for (char& c : shown) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) c = '?';
  }
  return shown;
}

}  // namespace

void stopOnFailure(int dosError, const std::string& file) {
  host::consoleErr(
      host::format("DIRSERV: error %d (%s): %s\n", dosError, describeError(dosError), shownName(file).c_str()));
  host::exitProcess(dosError);
}

void stopOnShortConfiguration(const std::string& file, const std::string& lack) {
  host::consoleErr(host::format("DIRSERV: error %d (%s): %s %s\n", host::kReadFault, describeError(host::kReadFault),
                                shownName(file).c_str(), lack.c_str()));
  host::exitProcess(host::kReadFault);
}

}  // namespace dirserv
