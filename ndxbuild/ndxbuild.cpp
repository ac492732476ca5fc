#include "ndxbuild/ndxbuild.h"

#include <cstring>
#include <string>

#include "formats/record_layout.h"
#include "host/console.h"
#include "host/path.h"
#include "host/wp_layout.h"
#include "ndxbuild/block_store.h"
#include "ndxbuild/buckets.h"
#include "ndxbuild/fatal.h"
#include "ndxbuild/sort_emit.h"
#include "ndxbuild/transfer.h"

namespace ndxbuild {
namespace {

constexpr unsigned kStoreMinParagraphs = 0;
constexpr unsigned kStoreMaxParagraphs = 4080;  // 65,280 bytes of working space
constexpr unsigned kStoreMedia = kMediaExpanded | kMediaExtended | kMediaDisk;

std::string upperCased(const char* text) {
  std::string s(text);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

// The layout of wp.sys, told from the first fill of the transfer buffer,
// which holds more than the records the choice looks at.
static_assert(kIoBufferSize >= formats::kLayoutSampleBytes);
const formats::RecordLayout& databaseLayout() {
  host::WpTimeWidth width = host::wpTimeWidth();
  const TransferState& t = transferState();
  if (!width.fromDatabase) return formats::layoutOfTimeWidth(width.own);
  return formats::chooseLayout(t.readPosition, t.bufferedBytes, inputSize(), width.own);
}

}  // namespace

int runNdxbuild(int argc, char** argv) {
  if (argc < 2) {
    host::consoleOut("Improper usage\n");
    host::consoleOut("WP Path must be supplied as an arguement\n");
    host::consoleOut("Example: NDXGEN D:\\FBB\\SYSTEM\\WP\n");
    return 0;
  }
  installOutOfMemoryHandler();
  host::consoleOut("\n\nNDXBUILD.EXE version 0.2\n");
  host::consoleOut("PELVANE WP Index program for all WP records.\n");

  if (std::strlen(argv[1]) > kMaxArgument) {
    host::consoleOut(host::format("WP Path is longer than %u characters\n", kMaxArgument));
    failFileAccess();
  }
  std::string directory = upperCased(argv[1]);
  std::string inputPath = directory + "\\WP.SYS";
  std::string outputPath = directory + "\\WP_SYS.NDX";

  openInput(inputPath);
  createBuckets();
  setSwapDirectory(host::parentDirectory(host::hostPath(inputPath)));
  if (!start(kStoreMinParagraphs, kStoreMaxParagraphs, kStoreMedia)) {
    host::consoleOut("Could not initialize virtual memory manager.\n");
    return 255;
  }
  host::consoleOut(host::format("\n\nReading  %s\n", inputPath.c_str()));
  collectEntries(databaseLayout().database);
  closeInput();
  host::consoleOut(host::format("Writing  %s\n\n", outputPath.c_str()));
  openOutput(outputPath);
  sortAndWriteIndex();
  closeOutput();
  end();
  return 1;
}

void resetBuilder() {
  resetTransfer();
  end();
  releaseBuckets();
  discardList();
}

}  // namespace ndxbuild
