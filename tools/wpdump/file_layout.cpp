#include "tools/wpdump/file_layout.h"

#include <vector>

#include "host/file.h"
#include "host/wp_layout.h"

namespace wpdump {

FileLayout findLayout(RecordFile& file, bool updates, const Options& options) {
  if (const formats::RecordLayout* named = formats::layoutNamed(options.layout)) return {named, "given by --layout"};
  host::WpTimeWidth width = host::wpTimeWidth();
  const formats::RecordLayout& own = formats::layoutOfTimeWidth(width.own);
  if (!width.fromDatabase) return {&own, "the only one of this host's BBS"};
  std::vector<unsigned char> head(formats::kLayoutSampleBytes);
  size_t got = 0;
  if (host::readAt(file.file, 0, head.data(), head.size(), got) != host::kOk) got = 0;  // the dump reports it
  auto fits = [&](const formats::RecordLayout& l) {
    return updates ? formats::recordsFit(head.data(), got, l.update.recordSize, l.update.callsignOffset)
                   : formats::databaseFits(head.data(), got, l.database);
  };
  bool fits194 = fits(formats::kLayout194), fits202 = fits(formats::kLayout202);
  if (fits194 != fits202) return {fits194 ? &formats::kLayout194 : &formats::kLayout202, "its records fit it"};
  if (got == 0) return {&own, "this machine's own: the file is empty"};
  if (fits194) {
    if (const formats::RecordLayout* whole = formats::layoutOfWholeRecords(got, updates))
      return {whole, "its records fit both; its size is whole records of this one"};
  }
  return {&own, fits194 ? "this machine's own: its records fit both" : "this machine's own: its records fit neither"};
}

std::string layoutSummary(const FileLayout& found, bool updates) {
  const formats::RecordLayout& l = *found.layout;
  size_t size = updates ? l.update.recordSize : l.database.recordSize;
  return "layout: " + std::to_string(size) + "-byte records, " + std::to_string(l.database.timeWidth * 8) +
         "-bit times (" + found.how + ")";
}

}  // namespace wpdump
