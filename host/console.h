// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The console: standard output for the programs' lines, standard error for the
// server's failure report. Bytes go out unchanged ("\r" included), but for
// Windows, whose console is in text mode as on DOS: there each "\n" goes out
// as CR LF, to the console and to a redirected file alike.
#include <string>
#include <string_view>

namespace host {

void consoleOut(std::string_view text);
void consoleErr(std::string_view text);
// printf-style formatting into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// `text` as one console line shows it: each control byte (below 32) and DEL
// as "?". A name or line taken from a file or the command line may hold any
// byte; shown so, it can neither end the line nor move the cursor.
std::string shownOnOneLine(std::string_view text);
// Flushes the console and ends the process with `status`.
[[noreturn]] void exitProcess(int status);

// Test seam: a hook that exitProcess calls, after the flush, in place of
// ending the process; tests that run a program's code in-process give one that
// throws, to get back control. A hook that returns still ends the process.
// The programs never set one. Null removes it.
using ExitHook = void (*)(int status);
void setExitHook(ExitHook hook);

}  // namespace host
