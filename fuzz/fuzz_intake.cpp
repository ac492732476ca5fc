// SPDX-License-Identifier: GPL-2.0-or-later
#include "fuzz/fuzz_intake.h"

#include "formats/update_record.h"
#include "fuzz/fuzz_support.h"

namespace wpfuzz {

void takeInMessage(const uint8_t* data, size_t size, const std::string& subject,
                   const std::function<void(const std::string&)>& checkRecord) {
  static const std::string wpSys = wpSysBytes(stations());
  static const std::string index = indexBytes(stations());

  const FaultPlan plan = takeFaultPlan(data, size);
  const std::string message = messageOf(data, size, subject);
  auto layOut = [&] {
    layOutTree();
    writeFile(kMessage, message);
  };
  const Outcome run = serve(layOut, {});
  require(run.status == 0, subject + " stopped with status " + std::to_string(run.status));
  const std::string& updates = run.updates;
  require(updates.compare(0, kEarlierUpdates.size(), kEarlierUpdates) == 0, "fbb.wp's earlier records changed");
  const size_t recordSize = formats::kLayout194.update.recordSize;  // the tree's wp.sys is of 194-byte records
  require((updates.size() - kEarlierUpdates.size()) % recordSize == 0, "fbb.wp grew by a part of a record");
  for (size_t at = kEarlierUpdates.size(); at < updates.size(); at += recordSize) {
    std::string record = updates.substr(at, recordSize);
    require(record[4] == '\0' && record[5] == '\0', "a record whose bytes 4 and 5 are not zero");
    checkRecord(record);
  }
  require(run.importFile == kEarlierImport, "an update message changed the import file");
  require(run.wpSys == wpSys && run.index == index, "an update message changed wp.sys or the index");
  if (plan.operation != 0) checkFaulted(layOut, run, plan);
}

}  // namespace wpfuzz
