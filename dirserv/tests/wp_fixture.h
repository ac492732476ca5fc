#pragma once
// Test helpers for the server: a temporary folder, files written and read
// whole, wp.sys records and index entries built field by field, and a forked
// child for code that ends the process.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/endian.h"
#include "formats/index_entry.h"
#include "formats/wp_record.h"

namespace qtest {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qtest-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) != nullptr) path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

inline void makeDirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
}

// The fields of one wp.sys record that the server reads.
struct Station {
  std::string callsign;
  std::string homeBbs;
  std::string name;
  std::string zip;
  std::string qth;
  int32_t recordTime = 803219640;  // 1995-06-15 12:34
};

inline void putField(formats::WpRecord& r, size_t offset, size_t width, std::string_view text) {
  std::memcpy(r.bytes + offset, text.data(), text.size() < width ? text.size() : width);
}

inline formats::WpRecord makeRecord(const Station& st) {
  formats::WpRecord r;
  std::memset(r.bytes, 0, sizeof r.bytes);
  putField(r, formats::kWpCallsignOffset, formats::kWpCallsignWidth, st.callsign);
  putField(r, formats::kWpNameOffset, formats::kWpNameWidth, st.name);
  formats::encodeInt32(r.bytes + formats::kWpTimeOffset, st.recordTime);
  putField(r, formats::kWpHomeBbsOffset, formats::kWpHomeBbsWidth, st.homeBbs);
  putField(r, formats::kWpZipOffset, formats::kWpZipWidth, st.zip);
  putField(r, formats::kWpQthOffset, formats::kWpQthWidth, st.qth);
  return r;
}

inline std::string wpSysBytes(const std::vector<Station>& stations) {
  std::string out;
  for (const Station& st : stations) {
    formats::WpRecord r = makeRecord(st);
    out.append(reinterpret_cast<const char*>(r.bytes), sizeof r.bytes);
  }
  return out;
}

struct Entry {
  std::string key;  // at most 6 bytes
  int32_t recordNumber;
};

inline std::string indexBytes(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) {
    formats::IndexEntry ie = {};
    std::memcpy(ie.key, e.key.data(), e.key.size() < formats::kKeySize ? e.key.size() : formats::kKeySize);
    ie.recordNumber = e.recordNumber;
    unsigned char bytes[formats::kIndexEntrySize];
    formats::encodeIndexEntry(bytes, ie);
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  return out;
}

// The index of a sorted list of stations, one entry each, record i for entry i.
inline std::string indexOf(const std::vector<Station>& stations) {
  std::vector<Entry> entries;
  for (size_t i = 0; i < stations.size(); ++i) {
    entries.push_back(Entry{stations[i].callsign.substr(0, formats::kKeySize), static_cast<int32_t>(i)});
  }
  return indexBytes(entries);
}

struct ChildResult {
  int status = -1;  // exit status, or -1 when the child did not exit
  std::string out;  // what it wrote to standard output
  std::string err;  // and to standard error
};

// Runs `body` in a forked child with its standard output and error caught in
// files of `scratch`, and returns how it ended. The child exits 0 when `body`
// returns.
inline ChildResult runInChild(const std::string& scratch, const std::function<void()>& body) {
  std::string outPath = scratch + "/child.out";
  std::string errPath = scratch + "/child.err";
  ChildResult result;
  std::fflush(nullptr);  // or the child would write the parent's buffered output again
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(out);
    ::close(err);
    body();
    std::exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return result;
}

}  // namespace qtest
