// SPDX-License-Identifier: GPL-2.0-or-later
// A wp.sys of any bytes through the index builder, read in the layout its
// records tell: the run completes (status 1), the index holds one entry per distinct key of the whole records, run by
// run in strictly ascending order with no key twice, each naming a record
// that gives its key, chosen as the rules say; nothing else stays behind.
// Under a fault the build gives the same index, or ends fatally and keeps
// the old one.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "formats/layout_choice.h"
#include "fuzz/fuzz_support.h"
#include "formats/bbs_profile.h"
#include "host/memory/memory_host.h"
#include "tests/ndxbuild_expect.h"

namespace {

void checkIndex(const std::string& db, const std::string& index) {
  using wpfuzz::require;
  // The layout the builder tells from the records, as the host has it.
  const formats::BbsProfile& bbs = formats::ownBbsProfile();
  const size_t size = formats::chooseLayoutOfBytes(reinterpret_cast<const unsigned char*>(db.data()), db.size(), -1,
                                                   bbs.ownTimeWidth, bbs.layoutFromDatabase)
                          .layout->database.recordSize;
  require(index.size() % 10 == 0, "an index of part of an entry");
  std::set<std::string> keys;
  int lastRun = 0;
  std::string lastKey;
  for (size_t at = 0; at < index.size(); at += 10) {
    std::string key = index.substr(at, 6);
    int run = ndxexpect::runOf(key);
    require(run >= 0, "a key that fits no run");
    require(run >= lastRun, "the runs out of order");
    require(run > lastRun || at == 0 || lastKey < key, "a run not strictly ascending");
    require(keys.insert(key).second, "a key twice");
    size_t nul = key.find('\0');
    require(nul == std::string::npos || key.find_first_not_of('\0', nul) == std::string::npos,
            "a key with bytes behind its NUL");
    int32_t number = 0;
    for (int b = 3; b >= 0; --b) number = number * 256 + static_cast<unsigned char>(index[at + 6 + size_t(b)]);
    require(number >= 0 && (static_cast<size_t>(number) + 1) * size <= db.size(), "a record number past the end");
    require(ndxexpect::keyOf(db.substr(static_cast<size_t>(number) * size, size)) == key,
            "an entry naming a record of another key");
    lastRun = run;
    lastKey = key;
  }
  require(index == ndxexpect::expectedIndex(db, size), "the index is not the one the rules give");
}

// The builder's folder after a run: only wp.sys and the index may be there.
void checkNothingLeft(const std::string& db, const std::string& why) {
  using wpfuzz::require;
  require(host::memory::folderEntries("wp") == std::vector<std::string>{"wp.sys", "wp_sys.ndx"},
          "a file left behind in the WP folder" + why);
  require(wpfuzz::readFile("wp/wp.sys") == db, "the builder changed wp.sys" + why);
}

const std::string kOldIndex("Q1OLD\0\0\0\0\0", 10);

void layOut(const std::string& db) {
  host::memory::reset();
  host::memory::makeFolders("/bbs/wp");
  host::memory::changeFolder("/bbs");
  wpfuzz::writeFile("wp/wp.sys", db);
  wpfuzz::writeFile("wp/wp_sys.ndx", kOldIndex);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wpfuzz;
  const FaultPlan plan = takeFaultPlan(data, size);
  const std::string db(reinterpret_cast<const char*>(data), size);
  layOut(db);
  int status = runBuilder("wp");
  require(status == 1, "the builder ended with status " + std::to_string(status));
  const std::string index = readFile("wp/wp_sys.ndx");
  checkIndex(db, index);
  checkNothingLeft(db, "");
  if (plan.operation == 0) return 0;

  // Under the fault: the same index, or a fatal end that keeps the old one.
  layOut(db);
  status = runBuilder("wp", plan);
  const std::string fault = describeFault(plan);
  const std::string now = readFile("wp/wp_sys.ndx");
  if (status == 1) {
    require(now == index, "a build that met a fault completed with another index" + fault);
  } else {
    require(faultTaken(plan), "a fault never met ended the build with " + std::to_string(status) + fault);
    require(status == 0 || status == 255, "the builder ended with status " + std::to_string(status) + fault);
    require(now == kOldIndex, "a failed build did not keep the old index" + fault);
  }
  checkNothingLeft(db, fault);
  return 0;
}
