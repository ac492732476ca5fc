// SPDX-License-Identifier: GPL-2.0-or-later
// wp_sys.ndx: one line per IndexEntry, then the checks a reader relies on:
// 27 runs in order, each strictly ascending, keys zero-filled after their
// NUL, and (with --db) record numbers that name a record of the database
// whose callsign gives the entry's key.
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/index_entry.h"
#include "formats/wp_record.h"
#include "tools/wpdump/dumps.h"
#include "tools/wpdump/file_layout.h"
#include "tools/wpdump/output.h"

namespace wpdump {
namespace {

constexpr int kRuns = formats::kRunCount;

// A count of offending entries and the first of them, described.
struct Finding {
  int64_t count = 0;
  std::string first;
  void add(const std::string& what) {
    if (count++ == 0) first = what;
  }
};

struct RunState {
  int64_t entries = 0;
  int64_t firstEntry = -1;
  int64_t lastEntry = -1;
  unsigned char lastKey[formats::kKeySize] = {};
  Finding notAscending;
};

struct IndexCheck {
  RunState runs[kRuns];
  int lastRun = 0;  // run of the latest entry that has one
  bool haveLast = false;
  unsigned char previousKey[formats::kKeySize] = {};
  Finding sequenceBreaks;  // entries not above the one before, whatever their run
  Finding outside, outOfOrder, dirtyKeys, negative, pastEnd, mismatch;
};

std::string entryName(int64_t n) { return "entry " + std::to_string(n); }

uint64_t packKey(const unsigned char* key) {
  uint64_t v = 0;
  for (size_t i = 0; i < formats::kKeySize; ++i) v = (v << 8) | key[i];
  return v;
}

// The key every record of the database gives, by record number.
bool readDatabaseKeys(const std::string& path, const Options& options, std::vector<uint64_t>& keys, FileLayout& found,
                      Output& output) {
  RecordFile db;
  if (!openRecordFile(db, path, output)) return false;
  found = findLayout(db, false, options);
  const formats::WpLayout& l = found.layout->database;
  keys.reserve(static_cast<size_t>(db.size / static_cast<int64_t>(l.recordSize)));
  size_t partial = 0;
  return readRecords(
      db, l.recordSize,
      [&](const unsigned char* r, int64_t) {
        unsigned char key[formats::kKeySize];
        formats::makeKey(key, r + l.callsignOffset);
        keys.push_back(packKey(key));
      },
      partial, output);
}

void checkEntry(IndexCheck& c, const formats::IndexEntry& e, int64_t number, const std::vector<uint64_t>* dbKeys) {
  if (number > 0) {
    if (formats::compareKeys(c.previousKey, e.key) >= 0) c.sequenceBreaks.add(entryName(number));
  }
  std::memcpy(c.previousKey, e.key, formats::kKeySize);

  size_t nul = formats::keyText(e).size();
  for (size_t i = nul; i < formats::kKeySize; ++i) {
    if (e.key[i] != 0) {
      c.dirtyKeys.add(entryName(number));
      break;
    }
  }
  int run = formats::runOfFirstByte(e.key[0]);
  if (run < 0) {
    c.outside.add(entryName(number));
  } else {
    if (c.haveLast && run < c.lastRun) {
      c.outOfOrder.add(entryName(number) + ", run " + runName(run) + " after run " + runName(c.lastRun));
    }
    c.lastRun = run;
    c.haveLast = true;
    RunState& r = c.runs[run];
    if (r.entries > 0 && formats::compareKeys(r.lastKey, e.key) >= 0) {
      r.notAscending.add(entryName(number) + " is not above " + entryName(r.lastEntry));
    }
    if (r.entries++ == 0) r.firstEntry = number;
    r.lastEntry = number;
    std::memcpy(r.lastKey, e.key, formats::kKeySize);
  }
  if (e.recordNumber < 0) {
    c.negative.add(entryName(number));
  } else if (dbKeys != nullptr) {
    if (static_cast<uint64_t>(e.recordNumber) >= dbKeys->size()) {
      c.pastEnd.add(entryName(number) + ", record " + std::to_string(e.recordNumber));
    } else if ((*dbKeys)[static_cast<size_t>(e.recordNumber)] != packKey(e.key)) {
      c.mismatch.add(entryName(number) + ", record " + std::to_string(e.recordNumber));
    }
  }
}

void putRunTable(const IndexCheck& c, const Options& options, Output& output) {
  putSummary(options, output, "run   entries     first      last  ascending");
  for (int run = 0; run < kRuns; ++run) {
    const RunState& r = c.runs[run];
    char text[96];
    if (r.entries == 0) {
      std::snprintf(text, sizeof text, "  %s         0         -         -  -", runName(run).c_str());
    } else {
      std::snprintf(text, sizeof text, "  %s  %8lld  %8lld  %8lld  %s", runName(run).c_str(),
                    static_cast<long long>(r.entries), static_cast<long long>(r.firstEntry),
                    static_cast<long long>(r.lastEntry), r.notAscending.count == 0 ? "yes" : "NO");
    }
    std::string line = text;
    if (r.notAscending.count > 0) {
      line += " (" + std::to_string(r.notAscending.count) + " times; first: " + r.notAscending.first + ")";
    }
    putSummary(options, output, line);
  }
}

}  // namespace

int dumpIndex(RecordFile& file, const Options& options, Output& output) {
  std::vector<uint64_t> dbKeys;
  FileLayout dbLayout{};
  bool withDb = !options.dbPath.empty();
  if (withDb && !readDatabaseKeys(options.dbPath, options, dbKeys, dbLayout, output)) {
    host::closeFile(file.file);
    return kExitBadInput;
  }
  if (options.csv && !options.summaryOnly) putOut(output, "entry,key,record,run\n");
  IndexCheck check;
  int64_t entries = 0;
  Line line{options.csv, {}};
  auto visit = [&](const unsigned char* bytes, int64_t number) {
    formats::IndexEntry e = formats::decodeIndexEntry(bytes);
    ++entries;
    checkEntry(check, e, number, withDb ? &dbKeys : nullptr);
    if (options.summaryOnly) return;
    beginLine(line, number);
    addField(line, "key", formats::keyText(e));
    addField(line, "record", std::to_string(e.recordNumber), Field::kValue);
    addField(line, "run", runName(formats::runOfFirstByte(e.key[0])), Field::kValue);
    putLine(output, line);
  };
  size_t partial = 0;
  if (!readRecords(file, formats::kIndexEntrySize, visit, partial, output)) return kExitBadInput;

  startSummary(options, output);
  putSummary(options, output, "entries: " + std::to_string(entries));
  if (partial > 0) {
    putSummary(options, output, "partial entry at the end: " + std::to_string(partial) + " bytes (not an entry)");
  }
  putRunTable(check, options, output);
  auto put = [&](const char* what, const Finding& f) {
    putSummary(options, output, std::string(what) + ": " + countWithFirst(f.count, f.first));
  };
  put("entries outside every run", check.outside);
  put("entries out of run order", check.outOfOrder);
  put("keys with bytes after their NUL", check.dirtyKeys);
  put("negative record numbers", check.negative);
  if (withDb) {
    std::string pastEnd = "record numbers past the end of " + options.dbPath + " (" + std::to_string(dbKeys.size()) +
                          " records)";
    putSummary(options, output, "database " + layoutSummary(dbLayout, false));
    put(pastEnd.c_str(), check.pastEnd);
    put("keys that differ from their record's callsign", check.mismatch);
  }
  // Not a fault by itself: keys beginning with a lower-case letter or a byte of
  // 0x80 or above keep their runs ascending but break the one sequence; the
  // server then searches run by run.
  putSummary(options, output, "one ascending sequence (else the server searches run by run): " +
                                  (check.sequenceBreaks.count == 0 ? std::string("yes")
                                                                   : "no, " + std::to_string(check.sequenceBreaks.count) +
                                                                         " breaks (first: " + check.sequenceBreaks.first + ")"));

  bool problems = partial > 0 || check.outside.count > 0 || check.outOfOrder.count > 0 ||
                  check.dirtyKeys.count > 0 || check.negative.count > 0 || check.pastEnd.count > 0 ||
                  check.mismatch.count > 0;
  for (const RunState& r : check.runs) problems = problems || r.notAscending.count > 0;
  if (withDb && (check.pastEnd.count > 0 || check.mismatch.count > 0)) {
    putSummary(options, output, "the index is stale: run ndxbuild again");
  }
  return problems ? kExitProblems : kExitClean;
}

}  // namespace wpdump
