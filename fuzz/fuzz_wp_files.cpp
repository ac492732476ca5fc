// SPDX-License-Identifier: GPL-2.0-or-later
// A wp.sys and an index of any bytes (after the fault's two, the input's next
// two bytes give the database's share of the rest) under a fixed query
// message: stale, unsorted, short, repeated, record numbers past the end or
// negative. The run either gives a complete reply or stops with 100 on
// wp.sys; the searches never read outside the index, wp.sys does not change,
// and the index stays as it was or is replaced whole by the one the builder
// makes of wp.sys. Under a fault the run ends as checkFaulted says.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/memory/memory_host.h"
#include "tests/ndxbuild_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wpfuzz;
  const FaultPlan plan = takeFaultPlan(data, size);
  if (size < 2) return 0;
  size_t share = (size_t{data[0]} | size_t{data[1]} << 8) % (size - 1);
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string wpSys = rest.substr(0, share);
  const std::string index = rest.substr(share);

  auto layOut = [&] {
    layOutTree();
    writeFile(kWpSys, wpSys);
    writeFile(kIndex, index);
    writeFile(kMessage,
              "SP WP @ QX0BBS < Q1XYZ\r\nquery\r\nR:950615/0100Z @:Q9BBS.MA.USA.NOAM\r\n"
              "Q1AA\r\nQ1AB ?\r\nQ1*\r\n*\r\nQ1AB<\r\nQ1AB>\r\nQ1AC><\r\nQX1ABC\r\nZZZZZZ\r\n\r\n<\r\n>\r\n");
  };
  const Outcome run = serve(layOut, {});
  require(run.status == 0 || run.status == 100, "a query stopped with status " + std::to_string(run.status));
  // The failure report names the file. Not the last operation: a wp.sys
  // whose layout its records cannot tell is failed after fbb.wp is asked.
  require(run.status == 0 || host::memory::consoleErrors().find("wp.sys") != std::string::npos,
          "a status 100 that is not wp.sys's");
  checkReply(kEarlierImport, run.importFile, run.status, kBbsCallsign);
  require(run.wpSys == wpSys, "a query changed wp.sys");
  require(run.index == index || run.index == ndxexpect::expectedIndex(wpSys, 194) ||
              run.index == ndxexpect::expectedIndex(wpSys, 202),
          "a query changed the index into another than the builder's");
  require(run.updates == kEarlierUpdates, "a query changed fbb.wp");
  if (plan.operation != 0) checkFaulted(layOut, run, plan);
  return 0;
}
