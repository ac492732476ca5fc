// A wp.sys and an index of any bytes (the input's first two bytes give the
// database's share of the rest) under a fixed query message: stale, unsorted,
// short, repeated, record numbers past the end or negative. The run either
// gives a complete reply or stops with 100 on a record wp.sys does not hold;
// the searches never read outside the index, and neither file changes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wpfuzz::InWorkFolder here;
  using namespace wpfuzz;
  layOutTree();
  if (size < 2) return 0;
  size_t share = (size_t{data[0]} | size_t{data[1]} << 8) % (size - 1);
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string wpSys = rest.substr(0, share);
  const std::string index = rest.substr(share);

  restoreOutputs();
  writeFile(kWpSys, wpSys);
  writeFile(kIndex, index);
  writeFile(kMessage,
            "SP WP @ QX0BBS < Q1XYZ\r\nquery\r\nR:950615/0100Z @:Q9BBS.MA.USA.NOAM\r\n"
            "Q1AA\r\nQ1AB ?\r\nQ1*\r\n*\r\nQ1AB<\r\nQ1AB>\r\nQ1AC><\r\nQX1ABC\r\nZZZZZZ\r\n\r\n<\r\n>\r\n");
  int status = runServer(kMessage);
  require(status == 0 || status == 100, "a query stopped with status " + std::to_string(status));
  require(status == 0 || lastOperationOn("wp.sys"), "a status 100 that is not wp.sys's");
  checkReply(kEarlierImport, readFile(kImportFile), status, kBbsCallsign);
  require(readFile(kWpSys) == wpSys && readFile(kIndex) == index, "a query changed wp.sys or the index");
  require(readFile(kUpdateFile) == kEarlierUpdates, "a query changed fbb.wp");
  return 0;
}
