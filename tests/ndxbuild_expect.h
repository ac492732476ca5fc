// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a run of the index builder must print and write, worked out from the
// rules for the index and the console lines alone, without any of the builder's
// code: the expected wp_sys.ndx and the expected console of a database (made
// with wpbytes::callsignDatabase). Records are 194 bytes unless a record size
// is given (202 for the layout of 64-bit times); the callsign lies at offset 0
// in both.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/bbs_profile.h"

#include "tests/wp_bytes.h"

namespace ndxexpect {

constexpr size_t kRecordSize = 194;

// The first six bytes of the field up to its first NUL, the rest zero.
inline std::string keyOf(const std::string& rec) {
  std::string key(6, '\0');
  for (size_t i = 0; i < 6 && rec[i] != '\0'; ++i) key[i] = rec[i];
  return key;
}

// 0 for the '0' run, 1 to 26 for 'A' to 'Z', -1 for a key that is left out.
inline int runOf(const std::string& key) {
  int c = static_cast<unsigned char>(key[0]);
  if (c >= 'a' && c <= 'z') c -= 32;
  if (c <= 0x39 || c >= 0x80) return 0;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  return -1;
}

inline char runLetter(int run) { return run == 0 ? '0' : static_cast<char>('A' + run - 1); }

struct RunEntry {
  std::string key;
  int32_t recordNumber;
};

// Every record's entry, run by run, in file order; records past the last whole
// one are no records.
inline std::vector<std::vector<RunEntry>> runsOf(const std::string& db, size_t recordSize = kRecordSize) {
  std::vector<std::vector<RunEntry>> runs(27);
  for (size_t n = 0; (n + 1) * recordSize <= db.size(); ++n) {
    std::string key = keyOf(db.substr(n * recordSize, recordSize));
    int run = runOf(key);
    if (run >= 0) runs[size_t(run)].push_back(RunEntry{key, static_cast<int32_t>(n)});
  }
  return runs;
}

// The index: each run's distinct keys ascending as unsigned bytes; a repeated
// key names the first record, in file order, of the last group of 200 (counted
// within its run) that holds it.
inline std::string expectedIndex(const std::string& db, size_t recordSize = kRecordSize) {
  std::string index;
  for (const std::vector<RunEntry>& run : runsOf(db, recordSize)) {
    std::map<std::string, std::pair<size_t, int32_t>> chosen;  // key -> (group, record)
    for (size_t i = 0; i < run.size(); ++i) {
      size_t group = i / 200;
      auto it = chosen.find(run[i].key);
      if (it == chosen.end() || it->second.first < group) chosen[run[i].key] = {group, run[i].recordNumber};
    }
    // std::string compares as unsigned char: the key order.
    for (const auto& [key, pick] : chosen) index += key + wpbytes::le32(pick.second);
  }
  return index;
}

inline std::string printed(const char* fmt, long a) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a);
  return buf;
}

inline std::string printed(const char* fmt, char c, long a) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, c, a);
  return buf;
}

inline std::string upperCased(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

inline std::string banner() { return "\n\nNDXBUILD.EXE version 0.2\nPELVANE WP Index program for all WP records.\n"; }

inline std::string usage() {
  return "Improper usage\nWP Path must be supplied as an arguement\nExample: NDXGEN D:\\FBB\\SYSTEM\\WP\n";
}

// As this build's BBS spells them: DOS's upper-cased folder and backslash, or
// the Linux folder as given and one slash.
inline std::string pathShown(const std::string& arg, const char* dosName, const char* systemName) {
  if (!formats::ownBbsProfile().systemSpelledPaths) return upperCased(arg) + "\\" + dosName;
  return arg + (!arg.empty() && arg.back() == '/' ? "" : "/") + systemName;
}
inline std::string inputPathShown(const std::string& arg) { return pathShown(arg, "WP.SYS", "wp.sys"); }
// The name a new index gets: the one the builder writes, in its spelling.
inline std::string newIndexName() { return formats::ownBbsProfile().systemSpelledPaths ? "wp_sys.ndx" : "WP_SYS.NDX"; }
// A folder of wp.sys and a new index, as listed (in byte order).
inline std::vector<std::string> wpSysAndNewIndex() {
  std::vector<std::string> names{"wp.sys", newIndexName()};
  std::sort(names.begin(), names.end());
  return names;
}
inline std::string outputPathShown(const std::string& arg) { return pathShown(arg, "WP_SYS.NDX", "wp_sys.ndx"); }

// Where in the run a piece of the console stands, for telling which failures
// may follow it.
enum class Stage { kBanner, kReading, kWritingHeader, kSorting, kTotal };

struct Piece {
  std::string text;
  Stage stage;
};

// The console of a complete run, piece by piece.
inline std::vector<Piece> transcript(const std::string& db, const std::string& arg, size_t recordSize = kRecordSize) {
  std::vector<Piece> p;
  p.push_back({banner(), Stage::kBanner});
  p.push_back({"\n\nReading  " + inputPathShown(arg) + "\n", Stage::kReading});
  p.push_back({"\n", Stage::kReading});
  long records = 0;
  for (size_t n = 0; (n + 1) * recordSize <= db.size(); ++n) {
    std::string key = keyOf(db.substr(n * recordSize, recordSize));
    if (runOf(key) < 0) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%6.6s does not fit\n", key.c_str());
      p.push_back({buf, Stage::kReading});
    }
    ++records;
    if (records % 100 == 0) p.push_back({printed("Records %8ld\r", records), Stage::kReading});
  }
  p.push_back({printed("Records %8ld\n", records), Stage::kReading});
  p.push_back({"Writing  " + outputPathShown(arg) + "\n\n", Stage::kWritingHeader});
  std::vector<std::vector<RunEntry>> runs = runsOf(db, recordSize);
  for (int run = 0; run < 27; ++run) {
    const char letter = runLetter(run);
    const long routed = static_cast<long>(runs[size_t(run)].size());
    p.push_back({std::string("\nSorting ") + letter, Stage::kSorting});
    long progress = routed % 200;
    p.push_back({printed("\rSorting %c %6ld ", letter, progress), Stage::kSorting});
    while (progress < routed) {
      progress += 200;
      p.push_back({printed("\rSorting %c %6ld ", letter, progress), Stage::kSorting});
    }
  }
  p.push_back({printed("\nTotal records written %ld\n", static_cast<long>(expectedIndex(db, recordSize).size() / 10)),
               Stage::kTotal});
  return p;
}

inline std::string joined(const std::vector<Piece>& pieces) {
  std::string s;
  for (const Piece& p : pieces) s += p.text;
  return s;
}

}  // namespace ndxexpect
