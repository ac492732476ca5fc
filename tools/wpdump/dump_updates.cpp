// SPDX-License-Identifier: GPL-2.0-or-later
// fbb.wp: one line per WpUpdateRecord.
#include "formats/endian.h"
#include "formats/fixed_text.h"
#include "formats/update_record.h"
#include "tools/wpdump/dumps.h"
#include "tools/wpdump/file_layout.h"
#include "tools/wpdump/output.h"

namespace wpdump {
namespace {

std::string_view field(const unsigned char* r, size_t offset, size_t width) {
  return formats::fieldText(r + offset, width);
}

}  // namespace

int dumpUpdates(RecordFile& file, const Options& options, Output& output) {
  using namespace formats;
  FileLayout found = findLayout(file, true, options);
  const UpdateLayout& l = found.layout->update;
  if (options.csv && !options.summaryOnly) putOut(output, "record,time,date,flag,type,call,home,zip,name,qth\n");
  int64_t records = 0, fromUpdates = 0;
  Line line{options.csv, {}};
  auto visit = [&](const unsigned char* r, int64_t number) {
    ++records;
    // The BBS's own 16-bit word after the time: 1 in the records it makes
    // from a WP Update, 0 in those it learns from a route line (and in ours).
    const int flag = r[l.zerosOffset] | r[l.zerosOffset + 1] << 8;
    if (flag == 1) ++fromUpdates;
    if (options.summaryOnly) return;
    int64_t time = decodeTime(r + l.timeOffset, l.timeWidth);
    std::string_view type(reinterpret_cast<const char*>(r + l.typeOffset), 1);
    beginLine(line, number);
    addField(line, "time", std::to_string(time), Field::kCsvOnly);
    addField(line, "date", isoDate(time), Field::kValue);
    addField(line, "flag", std::to_string(flag), Field::kValue);
    addField(line, "type", type);
    addField(line, "call", field(r, l.callsignOffset, kWpCallsignWidth));
    addField(line, "home", field(r, l.homeBbsOffset, kWpHomeBbsWidth));
    addField(line, "zip", field(r, l.zipOffset, kWpZipWidth));
    addField(line, "name", field(r, l.nameOffset, kWpNameWidth));
    addField(line, "qth", field(r, l.qthOffset, kWpQthWidth));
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
