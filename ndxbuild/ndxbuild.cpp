// SPDX-License-Identifier: GPL-2.0-or-later
#include "ndxbuild/ndxbuild.h"

#include <cstring>
#include <string>

#include "formats/ascii.h"
#include "formats/layout_files.h"
#include "formats/record_layout.h"
#include "host/console.h"
#include "host/file.h"
#include "host/path.h"
#include "formats/bbs_profile.h"
#include "ndxbuild/fatal.h"
#include "ndxbuild/run.h"

namespace ndxbuild {
namespace {

// The budget and media the builder has always given its store: a working
// space of 65,280 bytes; expanded memory, extended memory and disk.
constexpr unsigned kStoreMinParagraphs = 0;
constexpr unsigned kStoreMaxParagraphs = 4080;
constexpr unsigned kStoreMedia = 7;

// The layout of the open wp.sys, as the server tells it. A failed read of
// wp.sys is a fatal end; fbb.wp, asked for only when wp.sys tells nothing,
// counts as none when it cannot be sized: the builder writes nothing there.
const formats::RecordLayout& databaseLayout(Run& run, const std::string& directory, const formats::BbsProfile& bbs) {
  const formats::FilesLayout told = formats::layoutOfFiles(&run.transfer.inputFile(), directory + "\\FBB.WP", bbs);
  if (told.wpSysError != host::kOk) {
    host::consoleOut("Unable to read from input file.\n");
    failFileAccess(run);
  }
  return *told.choice.layout;
}

}  // namespace

int runNdxbuild(int argc, char** argv, const RunSeams& seams) {
  return runNdxbuild(argc, argv, formats::ownBbsProfile(), seams);
}

int runNdxbuild(int argc, char** argv, const formats::BbsProfile& profile, const RunSeams& seams) {
  if (argc < 2) {
    // Compatibility: the usage text byte for byte, "arguement" and the
    // example's program name included, and its exit status 0.
    host::consoleOut("Improper usage\n");
    host::consoleOut("WP Path must be supplied as an arguement\n");
    host::consoleOut("Example: NDXGEN D:\\FBB\\SYSTEM\\WP\n");
    return 0;
  }
  Run run(seams.store, seams.sortMemoryLimit);
  OutOfMemoryRoute outOfMemory(run);
  // Compatibility: the banner byte for byte; operators' logs are read for it.
  host::consoleOut("\n\nNDXBUILD.EXE version 0.2\n");
  host::consoleOut("PELVANE WP Index program for all WP records.\n");

  if (std::strlen(argv[1]) > kMaxArgument) {
    host::consoleOut(host::format("WP Path is longer than %u characters\n", kMaxArgument));
    failFileAccess(run);
  }
  // Compatibility: the paths are the argument upper-cased, with no separator
  // added or removed, and are shown so in every message.
  std::string directory = formats::upperCasedAscii(argv[1]);
  std::string inputPath = directory + "\\WP.SYS";
  std::string outputPath = directory + "\\WP_SYS.NDX";

  if (!run.transfer.openInput(inputPath)) failFileAccess(run);
  createBuckets(run.buckets);
  run.store.setSwapDirectory(host::parentDirectory(host::hostPath(inputPath)));
  if (!run.store.start(kStoreMinParagraphs, kStoreMaxParagraphs, kStoreMedia)) {
    // Compatibility: the store's own message and exit status 255.
    host::consoleOut("Could not initialize virtual memory manager.\n");
    return 255;
  }
  // Compatibility: the stage lines, two blanks after each word.
  host::consoleOut(host::format("\n\nReading  %s\n", inputPath.c_str()));
  collectEntries(run, databaseLayout(run, directory, profile).database);
  run.transfer.closeInput();
  host::consoleOut(host::format("Writing  %s\n\n", outputPath.c_str()));
  if (!run.transfer.openOutput(outputPath)) failFileAccess(run);
  sortAndWriteIndex(run);
  if (!run.transfer.closeOutput()) failFileAccess(run);
  if (seams.storeStats != nullptr) *seams.storeStats = run.store.stats();
  run.store.end();
  // Compatibility: a complete run exits with status 1, not 0; the BBS's
  // scripts and operators read it so.
  return 1;
}

}  // namespace ndxbuild
