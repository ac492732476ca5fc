// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/update/update_file.h"

#include <cstdint>
#include <optional>
#include <string>

#include "dirserv/bbs/bbs_files.h"
#include "formats/layout_choice.h"
#include "host/dos_error.h"

namespace dirserv {
Failure openUpdateFile(UpdateRun& run, WpFiles& wp) {
  run.wp = &wp;
  const Result<const formats::RecordLayout*> decided = recordLayout(wp);  // before fbb.wp opens: it may read wp.sys
  if (decided.failed()) return decided.failure();
  const formats::RecordLayout* layout = *decided;
  run.layout = &layout->update;
  const std::string& path = wp.updates;
  if (Failure f = failureOf(openOutputFile(*run.file, path).createError, path); f.failed()) return f;
  // Any other open failure shows here: the size of a file that is not open.
  int64_t size = 0;
  if (Failure f = failureOf(host::fileSize(*run.file, size), path); f.failed()) return f;
  // fbb.wp is never continued in another size, and no whole record in it is
  // overwritten: whole records of the other layout only are the BBS's own,
  // and a partial record at the end is cut only when it is shorter than the
  // smaller record (else it may be a whole one of that size). The run stops
  // before writing, naming both files.
  if (wp.profile->layoutFromDatabase) {
    const formats::RecordLayout* held = formats::updateFileLayout(size);
    const int64_t part = size % static_cast<int64_t>(run.layout->recordSize);
    if ((held != nullptr && held != layout) || part >= static_cast<int64_t>(formats::kLayout194.update.recordSize)) {
      host::closeFile(*run.file);
      const std::string holds = held != nullptr ? "holds " + std::to_string(held->update.recordSize) + "-byte records"
                                                : "ends in a part of " + std::to_string(part) + " bytes";
      return Failure{host::kReadFault, path,
                     "(" + holds + "; " + wp.wpSys + " holds " + std::to_string(layout->name) + "-byte ones)"};
    }
  }
  run.recordPosition = size / static_cast<int64_t>(run.layout->recordSize);
  return Failure{};
}

Failure writeUpdateRecord(UpdateRun& run) {
  const int64_t size = static_cast<int64_t>(run.layout->recordSize);
  const int64_t at = run.recordPosition * size;
  int err = host::writeAt(*run.file, at, run.record.bytes, static_cast<size_t>(size));
  if (err != host::kOk) {
    // A part of the record may have reached the file, and the BBS may read it
    // before another run overwrites it: leave only whole records. The record
    // position never goes below where this run began, so nothing of the BBS's
    // own records is cut.
    host::truncateFile(*run.file, at);
    return failureOf(err, run.wp->updates);
  }
  ++run.recordPosition;
  return Failure{};
}

Failure takeInUpdateLines(host::TextFile& message, WpFiles& wp, LineIntake takeInLine) {
  UpdateRun run;
  if (Failure f = openUpdateFile(run, wp); f.failed()) return f;
  for (;;) {
    const Result<std::optional<std::string>> line = readTextLine(message, message.file.path);
    if (line.failed()) return line.failure();
    if (!*line) break;
    if (Failure f = takeInLine(**line, run); f.failed()) return f;
  }
  if (Failure f = failureOf(host::closeFile(*run.file), wp.updates); f.failed()) return f;
  return failureOf(host::closeText(message), message.file.path);
}

}  // namespace dirserv
