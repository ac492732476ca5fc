// fbb.wp: one line per WpUpdateRecord.
#include "formats/endian.h"
#include "formats/fixed_text.h"
#include "formats/update_record.h"
#include "tools/wpdump/dumps.h"
#include "tools/wpdump/output.h"

namespace wpdump {
namespace {

std::string_view field(const unsigned char* r, size_t offset, size_t width) {
  return formats::fieldText(r + offset, width);
}

}  // namespace

int dumpUpdates(RecordFile& file, const Options& options, Output& output) {
  using namespace formats;
  if (options.csv && !options.summaryOnly) putOut(output, "record,time,date,type,call,home,zip,name,qth\n");
  int64_t records = 0, badPadding = 0, firstBadPadding = -1;
  Line line{options.csv, {}};
  auto visit = [&](const unsigned char* r, int64_t number) {
    ++records;
    if ((r[4] != 0 || r[5] != 0) && badPadding++ == 0) firstBadPadding = number;
    if (options.summaryOnly) return;
    int32_t time = decodeInt32(r + kUpdTimeOffset);
    std::string_view type(reinterpret_cast<const char*>(r + kUpdTypeOffset), 1);
    beginLine(line, number);
    addField(line, "time", std::to_string(time), Field::kCsvOnly);
    addField(line, "date", isoDate(time), Field::kValue);
    addField(line, "type", type);
    addField(line, "call", field(r, kUpdCallsignOffset, kUpdCallsignWidth));
    addField(line, "home", field(r, kUpdHomeBbsOffset, kUpdHomeBbsWidth));
    addField(line, "zip", field(r, kUpdZipOffset, kUpdZipWidth));
    addField(line, "name", field(r, kUpdNameOffset, kUpdNameWidth));
    addField(line, "qth", field(r, kUpdQthOffset, kUpdQthWidth));
    putLine(output, line);
  };
  size_t partial = 0;
  if (!readRecords(file, kUpdateRecordSize, visit, partial, output)) return kExitBadInput;

  startSummary(options, output);
  putSummary(options, output, "records: " + std::to_string(records));
  if (partial > 0) {
    putSummary(options, output, "partial record at the end: " + std::to_string(partial) + " bytes (not a record)");
  }
  putSummary(options, output, "records with bytes 4-5 not zero: " +
                                  countWithFirst(badPadding, "record " + std::to_string(firstBadPadding)));
  return partial > 0 || badPadding > 0 ? kExitProblems : kExitClean;
}

}  // namespace wpdump
