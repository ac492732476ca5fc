// SPDX-License-Identifier: GPL-2.0-or-later
// wp.sys: one line per WpRecord with the fields the programs read.
#include <cstring>

#include "formats/index_entry.h"
#include "formats/wp_record.h"
#include "tools/wpdump/dumps.h"
#include "tools/wpdump/file_layout.h"
#include "tools/wpdump/output.h"

namespace wpdump {

int dumpDatabase(RecordFile& file, const Options& options, Output& output) {
  FileLayout found = findLayout(file, false, options);
  const formats::WpLayout& l = found.layout->database;
  if (options.csv && !options.summaryOnly) putOut(output, "record,call,name,time,date,home,zip,qth\n");
  int64_t records = 0, empty = 0, outside = 0, firstOutside = -1;
  Line line{options.csv, {}};
  auto visit = [&](const unsigned char* bytes, int64_t number) {
    formats::WpRecord r;
    std::memcpy(r.bytes, bytes, l.recordSize);
    ++records;
    std::string_view call = formats::wpCallsign(l, r);
    if (call.empty()) ++empty;
    if (formats::runOfFirstByte(r.bytes[l.callsignOffset]) < 0 && outside++ == 0) firstOutside = number;
    if (options.summaryOnly) return;
    int64_t time = formats::wpRecordTime(l, r);
    beginLine(line, number);
    addField(line, "call", call);
    addField(line, "name", formats::wpName(l, r));
    addField(line, "time", std::to_string(time), Field::kCsvOnly);
    addField(line, "date", isoDate(time), Field::kValue);
    addField(line, "home", formats::wpHomeBbs(l, r));
    addField(line, "zip", formats::wpZip(l, r));
    addField(line, "qth", formats::wpQth(l, r));
    putLine(output, line);
  };
  size_t partial = 0;
  if (!readRecords(file, l.recordSize, visit, partial, output)) return kExitBadInput;

  startSummary(options, output);
  putSummary(options, output, layoutSummary(found, false));
  putSummary(options, output, "records: " + std::to_string(records));
  if (partial > 0) {
    putSummary(options, output, "partial record at the end: " + std::to_string(partial) + " bytes (not a record)");
  }
  putSummary(options, output, "empty callsigns: " + std::to_string(empty));
  putSummary(options, output, "callsigns no index run takes: " +
                                  countWithFirst(outside, "record " + std::to_string(firstOutside)));
  return partial > 0 ? kExitProblems : kExitClean;
}

}  // namespace wpdump
