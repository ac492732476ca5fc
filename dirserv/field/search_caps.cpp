// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/field/search_caps.h"

#include "dirserv/bbs/bbs_files.h"
#include "dirserv/field/field_search.h"
#include "formats/ascii.h"
#include "host/dos_error.h"
#include "host/owned_file.h"
#include "host/text_file.h"

namespace dirserv {
namespace {

// A whole number of digits only, held to kMaxSearchCap; -1 for anything else.
int capValue(std::string_view text) {
  if (text.empty()) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    // Held down after each digit, so the value stays at or below 1000 * 10 + 9 before the check
    // and cannot overflow. "2500" goes 2, 25, 250, 2500 and becomes 1000. The loop still runs to
    // the end, so "2500x" is refused.
    if (value > kMaxSearchCap) value = kMaxSearchCap;
  }
  return value;
}

}  // namespace

void takeSearchCapsLine(std::string_view line, SearchCaps& caps) {
  // Comments are cut before "=" is looked for, so a setting that is commented out has no "=" left
  // and is ignored.
  size_t comment = line.find_first_of("#;");
  line = line.substr(0, comment);
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  std::string_view key = trimBlanks(line.substr(0, equals));
  std::string_view text = trimBlanks(line.substr(equals + 1));
  if (formats::equalIgnoringAsciiCase(key, "refresh_index")) {
    if (formats::equalIgnoringAsciiCase(text, "yes")) caps.refreshIndex = true;
    if (formats::equalIgnoringAsciiCase(text, "no")) caps.refreshIndex = false;
    // Returns whatever the value was, as "yes" and "no" are not numbers for capValue.
    return;
  }
  int value = capValue(text);
  // A bad count leaves what `caps` holds, which may come from an earlier line and not from the
  // default.
  if (value < 0) return;
  if (formats::equalIgnoringAsciiCase(key, "search_lines")) caps.perSearch = value;
  if (formats::equalIgnoringAsciiCase(key, "reply_lines")) caps.perReply = value;
}

Result<bool> readSearchCaps(const std::string& dosPath, bool bareLfEndsLine, SearchCaps& caps) {
  host::OwnedText file;
  int err = host::openText(*file, dosPath, bareLfEndsLine);
  // A missing file or folder is no failure: false lets readServerValues go on to the next folder.
  if (err == host::kFileNotFound || err == host::kPathNotFound) return false;
  if (Failure f = failureOf(err, dosPath); f.failed()) return f;
  Failure failed;
  for (;;) {
    const Result<std::optional<std::string>> line = readTextLine(*file, dosPath);
    if (line.failed()) {
      failed = line.failure();
      // Leaves the loop instead of returning, so that the file is closed below. Lines taken before
      // the failure stay in `caps`.
      break;
    }
    if (!*line) break;
    takeSearchCapsLine(**line, caps);
  }
  // A failed read is reported before the close's own result.
  const Failure closed = failureOf(host::closeText(*file), dosPath);
  if (failed.failed()) return failed;
  if (closed.failed()) return closed;
  return true;
}


Result<SearchCaps> readServerValues(const std::string& wpDirectory, const std::string& serverFolder,
                                    bool bareLfEndsLine) {
  SearchCaps caps;
  // The null entry stands for the current folder, where the file name is used alone. An empty
  // string could not, since it marks a folder to skip.
  const std::string* const folders[] = {&wpDirectory, &serverFolder, nullptr};
  for (const std::string* folder : folders) {
    if (folder != nullptr && folder->empty()) continue;
    // Nothing is put between folder and file name, so a folder must end with its own separator.
    std::string path = shortText((folder != nullptr ? *folder : std::string()) + kSearchCapsFile);
    const Result<bool> found = readSearchCaps(path, bareLfEndsLine, caps);
    if (found.failed()) return found.failure();
    // The first file found settles it, even if it sets only one key: the rest keep their defaults
    // and later folders are not read.
    if (*found) break;
  }
  return caps;
}

}  // namespace dirserv
