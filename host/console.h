#pragma once
// The console: standard output for the programs' lines, standard error for the
// server's failure report. Bytes go out unchanged ("\r" included).
#include <string>
#include <string_view>

namespace host {

void consoleOut(std::string_view text);
void consoleErr(std::string_view text);
// printf-style formatting into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Flushes the console and ends the process with `status`.
[[noreturn]] void exitProcess(int status);

}  // namespace host
