#pragma once
// Test helpers for the server: wp.sys records and index entries built field by
// field; the temporary folder, whole files and the forked child for code that
// ends the process come from the shared test support.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/endian.h"
#include "formats/index_entry.h"
#include "formats/wp_record.h"
#include "tests/test_support.h"

namespace qtest {

// A temporary folder of this suite's own name.
class TempDir : public wptest::TempDir {
 public:
  TempDir() : wptest::TempDir("qtest-") {}
};

using wptest::fileExists;
using wptest::makeDirs;
using wptest::writeFile;

// The whole file, or nothing when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::string bytes;
  wptest::readWholeFile(path, bytes);
  return bytes;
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

using wptest::ChildResult;

// Runs `body` in a forked child with its standard output and error collected,
// and returns how it ended. The child exits 0 (atexit handlers run) when
// `body` returns; on Windows, which has no fork, the run ends with 0 there.
inline ChildResult runInChild(const std::function<void()>& body) {
  return wptest::runInChild([&]() -> int {
    body();
#if WP_POSIX_HOST
    std::exit(0);
#else
    return 0;
#endif
  });
}

}  // namespace qtest
