// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Helpers shared by the tests: temporary folders, whole-file reads and writes,
// folder snapshots, capturing standard output, and running code or a program in
// a child process with its output collected. Folders and files go through
// std::filesystem on every host; capturing and running, which are bound to the
// host, have a POSIX form here and a Windows form in test_support_windows.h.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <vector>

// WP_ASAN is 1 in a build with AddressSanitizer, which takes over what
// allocation failures and address-space limits would otherwise show.
#if defined(__SANITIZE_ADDRESS__)
#define WP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WP_ASAN 1
#endif
#endif

// Tests that need what only POSIX has (fork, set-uid, resource limits,
// /dev/full, names that differ only in case) stand inside one
// `#if WP_POSIX_HOST` ... `#endif` each, with the reason beside it.
#ifdef _WIN32
#define WP_POSIX_HOST 0
#else
#define WP_POSIX_HOST 1
#endif

namespace wptest {

inline bool writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The whole file in `out`; false (and `out` empty) when it cannot be opened.
inline bool readWholeFile(const std::string& path, std::string& out) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return true;
}

// The whole file, or "<missing>" when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::string out;
  return readWholeFile(path, out) ? out : "<missing>";
}

// The whole file, or nothing when it cannot be read.
inline std::string fileBytes(const std::string& path) {
  std::string out;
  readWholeFile(path, out);
  return out;
}

// The folder and any missing parents; quietly nothing when that fails.
inline void makeDirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
}

// A short fingerprint of some bytes: their size and an FNV-1a hash.
inline std::string fingerprint(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%zu bytes, %016llx", bytes.size(), static_cast<unsigned long long>(h));
  return buf;
}

// The system's temporary folder (TMPDIR, else /tmp; the user's on Windows).
inline std::string systemTempDir() {
  std::error_code ec;
  std::string t = std::filesystem::temp_directory_path(ec).string();
  if (ec || t.empty()) return WP_POSIX_HOST ? "/tmp" : ".";
  while (t.size() > 1 && (t.back() == '/' || t.back() == '\\')) t.pop_back();
  return t;
}

// Removes a file or a folder with all it holds, quietly. Folders a test made
// unreadable are opened up first, and on Windows read-only files, which it
// will not delete; links are removed, not followed.
inline void removeTree(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || !fs::exists(st)) return;
  if (fs::is_directory(st) || (!WP_POSIX_HOST && !fs::is_symlink(st))) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  if (fs::is_directory(st)) {
    std::vector<std::string> children;
    for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) children.push_back(e.path().string());
    for (const std::string& c : children) removeTree(c);
  }
  fs::remove(path, ec);
}

// A fresh folder under the system temp folder, removed with all it holds; the
// prefix only tells whose folder a leftover one was.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "wp_test_") {
    static std::mt19937_64 names{std::random_device{}()};
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::string p = systemTempDir() + (WP_POSIX_HOST ? "/" : "\\") + prefix;
      for (uint64_t n = names(), i = 0; i < 8; ++i, n /= 36) p += digits[n % 36];
      std::error_code ec;
      // False when the name is taken: another try with another name.
      if (std::filesystem::create_directory(p, ec)) path_ = p;
    }
  }
  ~TempDir() {
    if (!path_.empty()) removeTree(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Whether anything stands at `path` (a link that leads nowhere included).
inline bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

inline bool isFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::symlink_status(path, ec));
}

// Names in a folder, sorted, "." and ".." left out.
inline std::vector<std::string> listFolder(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(path, ec)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every entry of a folder with a fingerprint of its bytes ("<folder>" for
// folders), to show that a run changed nothing and left nothing behind.
inline std::map<std::string, std::string> snapshot(const std::string& path) {
  std::map<std::string, std::string> s;
  for (const std::string& n : listFolder(path)) {
    std::string p = path + "/" + n;
    s[n] = isFolder(p) ? "<folder>" : fingerprint(readFile(p));
  }
  return s;
}

// Sets the time a file was last written to `seconds` before now.
inline bool setWrittenAgo(const std::string& path, long seconds) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(seconds), ec);
  return !ec;
}

}  // namespace wptest

#ifdef _WIN32
#include "tests/test_support_windows.h"
#else
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wptest {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

inline std::string readFd(int fd) {
  std::string out;
  ::lseek(fd, 0, SEEK_SET);
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

// Paths of the files this process holds open whose path begins with `prefix`
// (an unlinked file shows as "... (deleted)").
inline std::vector<std::string> openFilesUnder(const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& fd : listFolder("/proc/self/fd")) {
    char target[4096];
    ssize_t n = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    std::string t(target, static_cast<size_t>(n));
    if (t.compare(0, prefix.size(), prefix) == 0) found.push_back(t);
  }
  return found;
}

// Collects what this process writes to standard output between start and take.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = ::dup(1);
    ::dup2(::fileno(file_), 1);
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
    ::dup2(saved_, 1);
    ::close(saved_);
    saved_ = -1;
    text_ = readFd(::fileno(file_));
    std::fclose(file_);
  }
  FILE* file_ = nullptr;
  int saved_ = -1;
  std::string text_;
};

struct ChildOptions {
  bool unprivileged = false;  // run as nobody when we are root
  long fileSizeLimit = -1;    // RLIMIT_FSIZE in bytes, -1 for none
  std::string workingDirectory;
};

struct ChildResult {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  int signal = 0;
  std::string out;
  std::string err;
};

// Takes root's privileges away for good; true on success.
inline bool dropToNobody() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0;
}

// Runs `body` in a forked child with its standard output and error collected
// through pipes (which no file size limit touches); the child exits with what
// `body` returns unless `body` exits itself.
inline ChildResult runInChild(const std::function<int()>& body, const ChildOptions& options = {}) {
  ChildResult result;
  int outPipe[2];
  int errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return result;
  std::fflush(nullptr);  // nothing buffered may be written twice
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) ::_exit(120);
    if (options.fileSizeLimit >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      struct rlimit rl;
      rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
      if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(121);
    }
    if (options.unprivileged && !dropToNobody()) ::_exit(122);
    int status = body();
    std::fflush(nullptr);
    ::_exit(status);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const struct pollfd& f : fds) {
    if (f.fd >= 0) ::close(f.fd);
  }
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  return result;
}

// Whether the tests run under an emulator (a cross build's qemu-user).
inline bool underEmulator() {
#ifdef WP_TEST_EMULATOR
  return WP_TEST_EMULATOR[0] != '\0';
#else
  return false;
#endif
}

// Starts `program` in place of this process (execv). A cross build's tests run
// under an emulator (qemu-user), which the kernel does not bring in for the
// programs they start: those are started under it too. Returns only when the
// start failed.
inline void execProgram(const std::string& program, char* const argv[]) {
#ifdef WP_TEST_EMULATOR
  if (underEmulator()) {
    const std::string emulator = WP_TEST_EMULATOR;
    std::vector<char*> all{const_cast<char*>(emulator.c_str()), const_cast<char*>(program.c_str())};
    for (size_t i = 1; argv[0] != nullptr && argv[i] != nullptr; ++i) all.push_back(argv[i]);
    all.push_back(nullptr);
    ::execv(emulator.c_str(), all.data());
    return;
  }
#endif
  ::execv(program.c_str(), argv);
}

// Runs a program with the given arguments (argv[0] is made from the path).
inline ChildResult runProgram(const std::string& program, const std::vector<std::string>& args,
                              const ChildOptions& options = {}) {
  return runInChild(
      [&]() {
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execProgram(program, argv.data());
        return 127;
      },
      options);
}

// Copies a program to `to`, executable by all: a test that drops privileges
// runs the copy, since the build folder may lie in a folder only its owner
// can enter (a clone in /root or a mktemp -d folder). False when it fails.
inline bool copyExecutable(const std::string& from, const std::string& to) {
  std::string bytes;
  return readWholeFile(from, bytes) && writeFile(to, bytes) && ::chmod(to.c_str(), 0755) == 0;
}

// Whether an unprivileged child can reach `path` with `mode` (access(2) bits);
// tests that drop privileges skip when it cannot.
inline bool nobodyCanAccess(const std::string& path, int mode) {
  ChildOptions o;
  o.unprivileged = true;
  return runInChild([&]() { return ::access(path.c_str(), mode) == 0 ? 0 : 1; }, o).status == 0;
}

}  // namespace wptest
#endif  // _WIN32
