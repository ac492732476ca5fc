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
constexpr unsigned kStoreMaxParagraphs = 4080;
constexpr unsigned kStoreMedia = 7;

// The layout of the open wp.sys, as the server tells it; null after a
// failed read of wp.sys (its line printed). fbb.wp, asked for only when
// wp.sys tells nothing, counts as none when it cannot be sized: the builder
// writes nothing there.
const formats::RecordLayout* databaseLayout(Transfer& transfer, const Console& console, const std::string& updates,
                                            const formats::BbsProfile& bbs) {
  const formats::FilesLayout told = formats::layoutOfFiles(&transfer.inputFile(), updates, bbs);
  if (told.wpSysError != host::kOk) {
    say(console, "Unable to read from input file.\n");
    return nullptr;
  }
  return told.choice.layout;
}

// The run's end for a fatal end: the unfinished index removed, then its
// closing line, the store ended before or after it.
// Compatibility: the three closing lines, and whether the store ends before
// or after each, are the builder's own console output; a fatal end gives
// status 0, as the builder always has; only a complete run gives 1.
int endFatally(Run& run, FatalEnd end) {
  run.transfer.discardOutput();
  switch (end) {
    case FatalEnd::kOutOfMemory:
      say(run.console, "\n\nOut of memory\n\n");
      run.store.end();
      break;
    case FatalEnd::kBlockLoad:
      run.store.end();
      say(run.console, "Unable to load block\n");
      break;
    case FatalEnd::kFileAccess:
    case FatalEnd::kNone:
      run.store.end();
      say(run.console, "Failure opening or accessing file\n");
      break;
  }
  return 0;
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
  return buildIndex(argv[1], profile, standardOutput(), seams);
}

int buildIndex(const std::string& argument, const formats::BbsProfile& profile, const Console& console,
               const RunSeams& seams, const CallerChoices& choices) {
  // Fewer bytes than a record would end the reading at the first refill.
  const size_t ioSize = choices.ioSize < kIoBufferSize ? kIoBufferSize : choices.ioSize;
  Run run(seams.store, seams.sortMemoryLimit, console, ioSize);
  // Compatibility: the banner byte for byte; operators' logs are read for it.
  say(console, "\n\nNDXBUILD.EXE version 0.2\n");
  say(console, "PELVANE WP Index program for all WP records.\n");

  if (argument.size() > kMaxArgument) {
    say(console, host::format("WP Path is longer than %u characters\n", kMaxArgument));
    return endFatally(run, FatalEnd::kFileAccess);
  }
  // Compatibility: beside the DOS BBS the paths are the argument upper-cased,
  // with no separator added or removed, and are shown so in every message.
  // Beside the Linux BBS they are spelt as that system spells its files: the
  // folder as given, one "/", the BBS's lower-case names.
  const bool system = profile.systemSpelledPaths;
  std::string directory = system ? argument : formats::upperCasedAscii(argument);
  const char* separator = system ? (!directory.empty() && directory.back() == '/' ? "" : "/") : "\\";
  std::string inputPath = directory + separator + (system ? "wp.sys" : "WP.SYS");
  std::string outputPath = directory + separator + (system ? "wp_sys.ndx" : "WP_SYS.NDX");
  std::string updatesPath = directory + separator + (system ? "fbb.wp" : "FBB.WP");

  if (FatalEnd end = run.transfer.openInput(inputPath); end != FatalEnd::kNone) return endFatally(run, end);
  if (!createBuckets(run.buckets)) return endFatally(run, FatalEnd::kOutOfMemory);
  run.store.setSwapDirectory(host::parentDirectory(host::hostPath(inputPath)));
  if (!run.store.start(kStoreMaxParagraphs, kStoreMedia)) {
    // Compatibility: the store's own message and exit status 255.
    say(console, "Could not initialize virtual memory manager.\n");
    return 255;
  }
  // Compatibility: the stage lines, two blanks after each word.
  say(console, host::format("\n\nReading  %s\n", inputPath.c_str()));
  const formats::RecordLayout* layout =
      choices.layout != nullptr ? choices.layout : databaseLayout(run.transfer, console, updatesPath, profile);
  if (layout == nullptr) return endFatally(run, FatalEnd::kFileAccess);
  if (FatalEnd end = collectEntries(run.transfer, run.buckets, run.store, console, layout->database);
      end != FatalEnd::kNone) {
    return endFatally(run, end);
  }
  run.transfer.closeInput();
  say(console, host::format("Writing  %s\n\n", outputPath.c_str()));
  if (choices.inMemory != nullptr) {
    run.transfer.collectOutput(*choices.inMemory);
  } else if (!run.transfer.openOutput(outputPath)) {
    return endFatally(run, FatalEnd::kFileAccess);
  }
  if (FatalEnd end = sortAndWriteIndex(run.buckets, run.store, run.sort, run.transfer, console);
      end != FatalEnd::kNone) {
    return endFatally(run, end);
  }
  if (!run.transfer.closeOutput()) return endFatally(run, FatalEnd::kFileAccess);
  if (seams.storeStats != nullptr) *seams.storeStats = run.store.stats();
  run.store.end();
  // Compatibility: a complete run exits with status 1, not 0; the BBS's
  // scripts and operators read it so.
  return 1;
}

}  // namespace ndxbuild
