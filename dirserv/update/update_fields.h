// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Filling the record buffer of an update intake (update_file.h), field by
// field. Bytes a field's text does not reach keep what earlier lines of the
// message left there.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dirserv/update/update_file.h"
#include "formats/update_record.h"

namespace dirserv {

// What a name, zip or QTH of "?" (unknown) is stored as: one NUL character,
// then the field's terminating NUL, so the field reads as empty text.
// Compatibility: as the BBS has always stored an unknown field.
constexpr std::string_view kUnknownText{"\0", 1};

// Writes text to the field: a NUL follows it only when it is shorter than the
// field; the bytes after that NUL are not touched.
// REQUIRES: text.size() <= formats::updateTextWidth(field)
void putUpdateField(UpdateRun& run, formats::UpdateText field, std::string_view text);

// Looks `key` up in the index unchanged and, when found, copies all 41 bytes
// of the homeBbs field of the WpRecord it names over the buffer's homeBbs,
// terminator and what follows it included. Returns whether it was found.
Result<bool> expandHomeBbs(UpdateRun& run, std::string_view key);

void putUpdateTypeAndTime(UpdateRun& run, char type, int32_t updateTime);

}  // namespace dirserv
