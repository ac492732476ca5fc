// SPDX-License-Identifier: GPL-2.0-or-later
// An init.srv of any bytes. First with a message that asks for no mode, so
// that only the configuration is read: the run ends normally, or with 100 when
// the file ends before its 14th configuration line, and writes nothing. Then,
// when the configuration names this tree's import file (and only then, since
// a reply is written wherever line 14 points), with a query: the reply is
// whole and signed with the callsign line 1 gave, or the run stops by the
// failure rule, as a line 5 naming a missing folder makes it. Under a fault
// each run ends as checkFaulted says.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dirserv/bbs/config.h"
#include "formats/bbs_profile.h"
#include "fuzz/fuzz_support.h"
#include "host/memory/memory_host.h"
#include "host/path.h"

namespace {

// Whether a path the server would open names this tree's import file.
bool namesTheImportFile(const std::string& dosPath) {
  return host::memory::absolutePath(host::hostPath(dosPath)) ==
         std::string(wpfuzz::kBbsFolder) + "/" + wpfuzz::kImportFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wpfuzz;
  static const std::string wpSys = wpSysBytes(stations());
  static const std::string index = indexBytes(stations());

  const FaultPlan plan = takeFaultPlan(data, size);
  const std::string configuration(reinterpret_cast<const char*>(data), size);
  auto layOutWith = [&](const std::string& message) {
    return [&configuration, message] {
      layOutTree();
      writeFile("init.srv", configuration);
      writeFile(kMessage, message);
    };
  };
  auto noMode = layOutWith("SP WP @ QX0BBS < Q1XYZ\r\nWP UPDATE and WP AUTO-UPDATE\r\nQ1AA\r\n");
  const Outcome read = serve(noMode, {});
  require(read.status == 0 || read.status == 100, "reading the configuration stopped with " + std::to_string(read.status));
  require(read.status == 0 || lastOperationOn("init.srv"), "a status 100 that is not init.srv's");
  require(read.importFile == kEarlierImport && read.updates == kEarlierUpdates, "reading the configuration wrote a file");
  if (plan.operation != 0) checkFaulted(noMode, read, plan);
  if (read.status != 0) return 0;

  // The configuration that run read, read again as the server reads it.
  const dirserv::Result<std::optional<dirserv::Config>> again =
      dirserv::readConfiguration(formats::ownBbsProfile(), "");
  require(!again.failed() && again->has_value(), "the configuration does not read again");
  const dirserv::Config& config = **again;
  require(config.bbsCallsign.find('.') == std::string::npos, "a BBS callsign with a dot: " + config.bbsCallsign);
  const std::string& wp = config.wpDirectory;
  // It ends in WP\, unless it was cut to 255 characters as every text is.
  require(wp.size() == 255 || (wp.size() >= 4 && wp.compare(wp.size() - 3, 3, "WP\\") == 0),
          "a WP folder not ending in WP\\: " + wp);
  require(wp.size() <= 255, "a WP folder of more than 255 characters");
  if (!namesTheImportFile(config.importFilePath)) return 0;
  const std::string& callsign = config.bbsCallsign;

  auto query = layOutWith("SP WP @ QX0BBS < Q1XYZ\r\nquery\r\nQ1AA\r\nQ1*\r\nQ1AB<\r\nQZ\r\n");
  const Outcome answered = serve(query, {});
  checkReply(kEarlierImport, answered.importFile, answered.status, callsign);
  require(answered.wpSys == wpSys && answered.index == index, "a query changed wp.sys or the index");
  if (plan.operation != 0) checkFaulted(query, answered, plan);
  return 0;
}
