// A query message of any bytes (its header line and body; the subject is a
// plain one) answered from a small, sound database and index. Nothing in the
// message may stop the run: the reply is always complete, follows the earlier
// messages of the import file, and lists only the stations' own lines.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wpfuzz::InWorkFolder here;
  using namespace wpfuzz;
  layOutTree();
  static const std::set<std::string> listed = [] {
    std::set<std::string> lines;
    for (const Station& st : stations()) lines.insert(listingLine(st));
    return lines;
  }();
  static const std::string wpSys = readFile(kWpSys);
  static const std::string index = readFile(kIndex);

  restoreOutputs();
  writeFile(kMessage, messageOf(data, size, "WP query"));
  int status = runServer(kMessage);
  require(status == 0, "a query stopped with status " + std::to_string(status));
  for (const std::string& line : checkReply(kEarlierImport, readFile(kImportFile), status, kBbsCallsign)) {
    bool notFound = line.rfind("*** ", 0) == 0 && line.size() >= 15 && line.compare(line.size() - 11, 11, " not found.") == 0;
    require(notFound || listed.count(line) != 0, "an answer line of no station: " + line);
  }
  require(readFile(kUpdateFile) == kEarlierUpdates, "a query changed fbb.wp");
  require(readFile(kWpSys) == wpSys && readFile(kIndex) == index, "a query changed wp.sys or the index");
  return 0;
}
