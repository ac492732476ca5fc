// SPDX-License-Identifier: GPL-2.0-or-later
// runstat: runs a program several times and reports its best wall time and its
// peak resident memory, for the benchmarks. Not part of either program, so it
// calls the host directly (fork, exec, wait4) instead of going through host/.
//
//   runstat [--repeat N] [--expect STATUS] [--copy FROM TO] -- PROGRAM ARGS...
//
// The program's standard input and output are /dev/null (its console lines
// would only measure the terminal); its standard error is kept. --copy makes
// TO a fresh copy of FROM before every run, outside the timed span, for a
// program that uses up its input (the server deletes its message file).
// Prints one line:  best=<seconds> median=<seconds> maxrss_kb=<kilobytes> runs=<N>
// Exit status 0, or 1 when a run did not exit with the expected status
// (default 0) or a copy failed, 2 for bad arguments. --copy may be given
// more than once; the copies are made in their order.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

bool parseInt(const char* text, long& value) {
  const char* end = text + std::strlen(text);
  auto [p, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && p == end && p != text;
}

int usage() {
  std::fputs("usage: runstat [--repeat N] [--expect STATUS] [--copy FROM TO] -- PROGRAM ARGS...\n", stderr);
  return 2;
}

// Writes TO anew with the bytes of FROM; false (with a message) when it cannot.
bool copyFile(const char* from, const char* to) {
  int in = ::open(from, O_RDONLY);
  int out = in < 0 ? -1 : ::open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int error = out < 0 ? errno : 0;
  char buffer[65536];
  while (error == 0) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got <= 0) {
      if (got < 0) error = errno;
      break;
    }
    ssize_t put = ::write(out, buffer, size_t(got));
    if (put != got) error = put < 0 ? errno : EIO;
  }
  if (out >= 0 && ::close(out) != 0 && error == 0) error = errno;
  if (in >= 0) ::close(in);
  if (error != 0) std::fprintf(stderr, "runstat: cannot copy %s to %s: %s\n", from, to, std::strerror(error));
  return error == 0;
}

struct Run {
  double seconds;
  long maxRssKb;
  int status;  // exit status, or 128 + signal
};

Run runOnce(char** argv) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid < 0) return {0, 0, -1};
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
    }
    ::execvp(argv[0], argv);
    std::fprintf(stderr, "runstat: cannot run %s: %s\n", argv[0], std::strerror(errno));
    ::_exit(127);
  }
  int wstatus = 0;
  struct rusage usage {};
  while (::wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
  }
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return {elapsed.count(), usage.ru_maxrss, status};  // ru_maxrss is in kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
  long repeat = 5, expect = 0;
  std::vector<std::pair<const char*, const char*>> copies;  // from, to
  int i = 1;
  for (; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    std::string_view a = argv[i];
    if ((a == "--repeat" || a == "--expect") && i + 1 < argc) {
      if (!parseInt(argv[++i], a == "--repeat" ? repeat : expect)) return usage();
    } else if (a == "--copy" && i + 2 < argc) {
      copies.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else {
      return usage();
    }
  }
  if (i + 1 >= argc || repeat < 1) return usage();
  char** program = argv + i + 1;

  std::vector<double> times;
  long maxRss = 0;
  for (long n = 0; n < repeat; ++n) {
    for (const auto& [from, to] : copies) {
      if (!copyFile(from, to)) return 1;
    }
    Run r = runOnce(program);
    if (r.status != expect) {
      std::fprintf(stderr, "runstat: %s exited with status %d, not %ld\n", program[0], r.status, expect);
      return 1;
    }
    times.push_back(r.seconds);
    maxRss = std::max(maxRss, r.maxRssKb);
  }
  std::sort(times.begin(), times.end());
  std::printf("best=%.6f median=%.6f maxrss_kb=%ld runs=%ld\n", times.front(), times[times.size() / 2], maxRss,
              repeat);
  return 0;
}
