// SPDX-License-Identifier: GPL-2.0-or-later
// A query message of any bytes (its header line and body; the subject is a
// plain one) answered from a small, sound database and index. Nothing in the
// message may stop the run: the reply is always complete, follows the earlier
// messages of the import file, and lists only the stations' own lines beside
// the server's own notes. Under a fault the run ends as checkFaulted says.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dirserv/message/ham_forms.h"
#include "fuzz/fuzz_support.h"

namespace {

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The lines a reply holds besides the listing lines: a key not found, a
// search by field with no station, or one with more stations than shown.
// A search's text is the query line's, so its line may be cut at 255.
bool isNoticeLine(const std::string& line) {
  if (line.rfind("*** ", 0) != 0) return false;
  if (line.size() == 255) return true;
  if (endsWith(line, " not found.") || endsWith(line, ": no station.")) return true;
  for (const std::string& help : dirserv::helpLines()) {
    if (line == help) return true;
  }
  static const char* const hints[] = {
      "the reply is full, ask again in another message.",
      "give more of the name to narrow the search.",
      "give more of the QTH to narrow the search.",
      "give more of the zip to narrow the search.",
      "ask by callsign prefix (as F6*) to narrow the search.",
  };
  // AREA's hint names a smaller area of the stations found.
  std::string areaHint;
  const std::string areaEnd = ") to narrow the search.";
  size_t as = line.rfind("give a smaller area (as ");
  if (as != std::string::npos && endsWith(line, areaEnd)) areaHint = line.substr(as);
  std::vector<std::string> all(std::begin(hints), std::end(hints));
  if (!areaHint.empty()) all.push_back(areaHint);
  for (const std::string& hint : all) {
    for (const char* more : {" more station not listed; ", " more stations not listed; "}) {
      const std::string tail = std::string(more) + hint;
      if (!endsWith(line, tail)) continue;
      // ": " and the count go before it.
      size_t end = line.size() - tail.size();
      size_t start = end;
      while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') --start;
      if (start < end && start >= 2 && line.compare(start - 2, 2, ": ") == 0) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wpfuzz;
  static const std::set<std::string> listed = [] {
    std::set<std::string> lines;
    for (const Station& st : stations()) lines.insert(listingLine(st));
    return lines;
  }();
  static const std::string wpSys = wpSysBytes(stations());
  static const std::string index = indexBytes(stations());

  const FaultPlan plan = takeFaultPlan(data, size);
  const std::string message = messageOf(data, size, "WP query");
  auto layOut = [&] {
    layOutTree();
    writeFile(kMessage, message);
  };
  const Outcome run = serve(layOut, {});
  require(run.status == 0, "a query stopped with status " + std::to_string(run.status));
  for (const std::string& line : checkReply(kEarlierImport, run.importFile, run.status, kBbsCallsign)) {
    if (listed.count(line) == 0 && !isNoticeLine(line)) require(false, "an answer line of no station: " + line);
  }
  require(run.updates == kEarlierUpdates, "a query changed fbb.wp");
  require(run.wpSys == wpSys && run.index == index, "a query changed wp.sys or the index");
  if (plan.operation != 0) checkFaulted(layOut, run, plan);
  return 0;
}
