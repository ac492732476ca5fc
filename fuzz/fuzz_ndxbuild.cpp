// A wp.sys of any bytes through the index builder, read in the layout its
// first records tell: the run completes (status 1), the index holds one entry per distinct key of the whole records, run by
// run in strictly ascending order with no key twice, each naming a record
// that gives its key, chosen as the rules say; nothing else stays behind.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formats/record_layout.h"
#include "fuzz/fuzz_support.h"
#include "host/wp_layout.h"
#include "tests/ndxbuild_expect.h"

namespace {

void checkIndex(const std::string& db, const std::string& index) {
  using wpfuzz::require;
  // The layout the builder tells from the records, as the host has it.
  host::WpTimeWidth width = host::wpTimeWidth();
  const size_t size = formats::chooseLayout(reinterpret_cast<const unsigned char*>(db.data()), db.size(),
                                            static_cast<int64_t>(db.size()), width.own, width.fromDatabase)
                          .database.recordSize;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wpfuzz::InWorkFolder here;
  using namespace wpfuzz;
  static const bool laidOut = [] {
    workFolder();
    std::filesystem::create_directories("wp");
    writeFile("wp/wp_sys.ndx", "");
    return true;
  }();
  (void)laidOut;
  const std::string db(reinterpret_cast<const char*>(data), size);
  writeFile("wp/wp.sys", db);
  int status = runBuilder("wp");
  require(status == 1, "the builder ended with status " + std::to_string(status));
  checkIndex(db, readFile("wp/wp_sys.ndx"));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator("wp")) left.push_back(e.path().filename().string());
  require(left.size() == 2, "a file left behind in the WP folder");
  require(readFile("wp/wp.sys") == db, "the builder changed wp.sys");
  return 0;
}
