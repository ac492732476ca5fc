// SPDX-License-Identifier: GPL-2.0-or-later
// fbb.wp: one line per WpUpdateRecord.
#include "formats/update_record.h"
#include "tools/wpdump/dumps.h"
#include "tools/wpdump/file_layout.h"
#include "tools/wpdump/output.h"

namespace wpdump {

int dumpUpdates(RecordFile& file, const Options& options, Output& output) {
  using namespace formats;
  FileLayout found = findLayout(file, true, options);
  const UpdateLayout& l = found.layout->update;
  if (options.csv && !options.summaryOnly) putOut(output, "record,time,date,flag,type,call,home,zip,name,qth\n");
  int64_t records = 0, fromUpdates = 0;
  Line line{options.csv, {}};
  auto visit = [&](const unsigned char* r, int64_t number) {
    ++records;
    const UpdateRecordView u = decodeUpdateRecord(l, r);
    // The BBS's own 16-bit word after the time: 1 in the records it makes
    // from a WP Update, 0 in those it learns from a route line (and in ours).
    if (u.flag == 1) ++fromUpdates;
    if (options.summaryOnly) return;
    beginLine(line, number);
    addField(line, "time", std::to_string(u.updateTime), Field::kCsvOnly);
    addField(line, "date", isoDate(u.updateTime), Field::kValue);
    addField(line, "flag", std::to_string(u.flag), Field::kValue);
    addField(line, "type", std::string_view(&u.type, 1));
    addField(line, "call", u.callsign);
    addField(line, "home", u.homeBbs);
    addField(line, "zip", u.zip);
    addField(line, "name", u.name);
    addField(line, "qth", u.qth);
    putLine(output, line);
  };
  size_t partial = 0;
  if (!readRecords(file, l.recordSize, visit, partial, output)) return kExitBadInput;

  startSummary(options, output);
  putSummary(options, output, layoutSummary(found, true));
  putSummary(options, output, "records: " + std::to_string(records));
  if (partial > 0) {
    putSummary(options, output, "partial record at the end: " + std::to_string(partial) + " bytes (not a record)");
  }
  putSummary(options, output, "records with flag 1 (from a WP Update): " + std::to_string(fromUpdates));
  return partial > 0 ? kExitProblems : kExitClean;
}

}  // namespace wpdump
