// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The Windows forms of the test support's host-bound helpers (see
// test_support.h): capturing standard output, and runs of code or of a
// program with their output collected.
// Windows has no fork: code that ends the process runs in this process, its
// end caught through the host layer's exit hook; a program runs as a child
// process of its own.
#define WIN32_LEAN_AND_MEAN
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "host/console.h"
#include "host/fault.h"
#include "host/file.h"

// POSIX's mkdir as the tests call it; Windows folders take no mode.
inline int mkdir(const char* path, int /*mode*/) { return ::_mkdir(path); }

// POSIX's setenv and unsetenv as the tests call them.
inline int setenv(const char* name, const char* value, int overwrite) {
  if (overwrite == 0 && std::getenv(name) != nullptr) return 0;
  return ::_putenv((std::string(name) + "=" + value).c_str());
}
inline int unsetenv(const char* name) { return ::_putenv((std::string(name) + "=").c_str()); }

namespace wptest {

inline std::string readFd(int fd) {
  std::string out;
  ::_lseek(fd, 0, SEEK_SET);
  char buf[65536];
  int n;
  while ((n = ::_read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

// A scratch file open for reading and writing in binary, gone once closed. The
// C library's tmpfile makes its files in the drive's root, under names that
// tests running side by side share.
inline int scratchFd() {
  static std::atomic<unsigned> serial{0};
  std::string path = systemTempDir() + "\\wp_capture_" + std::to_string(::GetCurrentProcessId()) + "_" +
                     std::to_string(serial++);
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  return ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
}

// Collects what this process writes to standard output between start and take.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    file_ = scratchFd();
    saved_ = ::_dup(1);
    ::_dup2(file_, 1);
  }
  ~StdoutCapture() { restore(); }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  std::string take() {
    restore();
    return text_;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    ::_dup2(saved_, 1);
    ::_close(saved_);
    saved_ = -1;
    text_ = readFd(file_);
    ::_close(file_);
  }
  int file_ = -1;
  int saved_ = -1;
  std::string text_;
};

struct ChildOptions {
  std::string workingDirectory;
};

struct ChildResult {
  int status = -1;  // exit status, or -1 when the run did not end normally
  int signal = 0;   // never set on Windows
  std::string out;  // what the program wrote, each CR LF of its console's text mode back to "\n"
  std::string err;
  std::string rawOut;  // the bytes as the program's console wrote them
  std::string rawErr;
};

// A program's console is in text mode: every "\n" it wrote came out as CR LF
// and nothing else adds a CR before an LF, so this gives back what it wrote.
inline std::string fromConsoleText(const std::string& raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out.push_back(raw[i]);
  }
  return out;
}

namespace detail {

struct RunEnded {
  int status;
};

[[noreturn]] inline void throwRunEnded(int status) { throw RunEnded{status}; }

// Sends one of the standard streams to a temporary file until taken.
class StreamCapture {
 public:
  StreamCapture(FILE* stream, int fd) : stream_(stream), fd_(fd) {
    std::fflush(stream_);
    file_ = scratchFd();
    saved_ = ::_dup(fd_);
    ::_dup2(file_, fd_);
  }
  std::string take() {
    std::fflush(stream_);
    ::_dup2(saved_, fd_);
    ::_close(saved_);
    std::string text = readFd(file_);
    ::_close(file_);
    return text;
  }

 private:
  FILE* stream_;
  int fd_;
  int file_ = -1;
  int saved_ = -1;
};

// One argument of a command line as the C runtime splits it again.
inline std::string quoteArgument(const std::string& a) {
  if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
  std::string q = "\"";
  size_t backslashes = 0;
  for (char c : a) {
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
  q.push_back('"');
  return q;
}

inline HANDLE inheritableTempFile(const std::string& folder, const char* name) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  std::string path = folder + "\\" + name;
  return ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

inline std::string readHandle(HANDLE h) {
  std::string out;
  ::SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  char buf[65536];
  DWORD n = 0;
  while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
  return out;
}

}  // namespace detail

// Runs `body` in this process (Windows has no fork), in the working folder
// asked for, with its standard output and error collected. A run that ends
// through the host layer's exitProcess is caught by the exit hook; the files
// it left open are closed and the fault seam is disarmed afterwards, as the
// end of a child process would.
inline ChildResult runInChild(const std::function<int()>& body, const ChildOptions& options = {}) {
  ChildResult result;
  char start[MAX_PATH + 1];
  if (::_getcwd(start, sizeof start) == nullptr) return result;
  if (!options.workingDirectory.empty() && ::_chdir(options.workingDirectory.c_str()) != 0) {
    result.status = 120;
    return result;
  }
  detail::StreamCapture out(stdout, 1);
  detail::StreamCapture err(stderr, 2);
  host::setExitHook(detail::throwRunEnded);
  try {
    result.status = body();
  } catch (const detail::RunEnded& e) {
    result.status = e.status;
  }
  host::setExitHook(nullptr);
  host::closeAllFiles();
  host::injectFault(0, 0);
  host::recordOperations(false);
  result.rawErr = err.take();
  result.rawOut = out.take();
  result.out = result.rawOut;
  result.err = result.rawErr;
  ::_chdir(start);
  return result;
}

// Runs a program with the given arguments (argv[0] is made from the path; a
// path without extension gets ".exe", as Windows does).
inline ChildResult runProgram(const std::string& program, const std::vector<std::string>& args,
                              const ChildOptions& options = {}) {
  ChildResult result;
  std::string command = detail::quoteArgument(program);
  for (const std::string& a : args) {
    command += ' ';
    command += detail::quoteArgument(a);
  }
  std::string scratch = systemTempDir();
  static std::atomic<unsigned> serial{0};
  std::string tag = std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(serial++);
  HANDLE out = detail::inheritableTempFile(scratch, ("wp_out_" + tag).c_str());
  HANDLE err = detail::inheritableTempFile(scratch, ("wp_err_" + tag).c_str());
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE in = ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  const char* cwd = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();
  if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
      ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd, &si, &pi)) {
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(pi.hProcess, &code)) result.status = static_cast<int>(code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  } else {
    result.status = 127;
  }
  for (HANDLE h : {out, err}) {
    if (h == INVALID_HANDLE_VALUE) continue;
    std::string& raw = h == out ? result.rawOut : result.rawErr;
    raw = detail::readHandle(h);
    ::CloseHandle(h);
  }
  if (in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
  result.out = fromConsoleText(result.rawOut);
  result.err = fromConsoleText(result.rawErr);
  return result;
}

}  // namespace wptest
