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
  formats::LayoutChoice choice = formats::chooseLayoutOf(head.data(), got, file.size, width.own, updates);
  switch (choice.reason) {
    case formats::LayoutReason::kFits: return {choice.layout, "its records fit it"};
    case formats::LayoutReason::kWholeRecords:
      return {choice.layout, "its records do not tell; its size is whole records of this one"};
    case formats::LayoutReason::kTimes: return {choice.layout, "its records do not tell; read at 64 bits, no times"};
    case formats::LayoutReason::kOwnBoth: return {choice.layout, "this machine's own: its records fit both"};
    case formats::LayoutReason::kOwnNeither: return {choice.layout, "this machine's own: its records fit neither"};
    case formats::LayoutReason::kOwnEmpty: break;
  }
  return {choice.layout, "this machine's own: the file is empty"};
}

std::string layoutSummary(const FileLayout& found, bool updates) {
  const formats::RecordLayout& l = *found.layout;
  size_t size = updates ? l.update.recordSize : l.database.recordSize;
  return "layout: " + std::to_string(size) + "-byte records, " + std::to_string(l.database.timeWidth * 8) +
         "-bit times (" + found.how + ")";
}

}  // namespace wpdump
