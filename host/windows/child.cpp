// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/child.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <vector>

#include "host/console.h"
#include "host/dos_error.h"
#include "host/windows/system_error.h"

namespace host {
namespace {

// One argument of a command line, quoted so that the C runtime's splitting
// gives it back whole: blanks kept, backslashes before a quote doubled.
std::string quoted(const std::string& argument) {
  std::string q = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    q.append(backslashes, '\\');
    backslashes = 0;
    q.push_back(c);
  }
  q.append(backslashes * 2, '\\');
  return q + "\"";
}

}  // namespace

std::string ownProgramFolder() {
  char buffer[MAX_PATH + 1];
  DWORD n = ::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) return std::string();
  std::string path(buffer, n);
  size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string programFileName(const std::string& name) { return name + ".exe"; }

bool isProgramFile(const std::string& hostPath) {
  DWORD attributes = ::GetFileAttributesA(hostPath.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string installedProgramPath(const std::string&) { return std::string(); }

int runChild(const std::string& program, const std::string& argument, ChildOutput output, void* context,
             ChildEnd& end) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return static_cast<int>(::GetLastError());
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE nothing = ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);

  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = nothing;
  start.hStdOutput = writeEnd;
  start.hStdError = writeEnd;
  std::string command = quoted(program) + " " + quoted(argument);
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  PROCESS_INFORMATION child{};
  BOOL started = ::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                                  &child);
  DWORD startError = started ? 0 : ::GetLastError();
  ::CloseHandle(writeEnd);
  if (nothing != INVALID_HANDLE_VALUE) ::CloseHandle(nothing);
  if (!started) {
    ::CloseHandle(readEnd);
    return static_cast<int>(startError);
  }
  ::CloseHandle(child.hThread);

  // The pipe ends when the child (and whatever inherited its end) is gone.
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output(context, buffer, got);
  ::CloseHandle(readEnd);

  ::WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  int err = ::GetExitCodeProcess(child.hProcess, &code) ? 0 : static_cast<int>(::GetLastError());
  ::CloseHandle(child.hProcess);
  end.exited = true;
  end.status = static_cast<int>(code);
  return err;
}

std::string startErrorText(int error) {
  int dos = dosErrorFromSystem(static_cast<unsigned long>(error), kAccessDenied);
  return format("error %d (%s)", dos, dosErrorText(dos));
}

}  // namespace host
