// SPDX-License-Identifier: GPL-2.0-or-later
// A WP AUTO-UPDATE message of any bytes (its header line and body) taken in
// against a small, sound database and index: as for WP UPDATE, and every new
// record is of type U with a callsign of 4 to 7 characters from '0' to 'Z'
// and an empty QTH.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/record_layout.h"
#include "formats/update_record.h"
#include "fuzz/fuzz_intake.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wpfuzz::takeInMessage(data, size, "WP AUTO-UPDATE", [](const std::string& record) {
    const formats::UpdateLayout& l = formats::kLayout194.update;
    wpfuzz::require(record[l.typeOffset] == 'U', "an AUTO-UPDATE record not of type U");
    wpfuzz::require(record[l.qthOffset] == '\0', "an AUTO-UPDATE record with a QTH");
    std::string call = record.substr(l.callsignOffset, formats::kWpCallsignWidth);
    call = call.substr(0, call.find('\0'));
    wpfuzz::require(call.size() >= 4, "an AUTO-UPDATE callsign of fewer than 4 characters");
    for (char c : call) {
      if (c < '0' || c > 'Z') wpfuzz::require(false, "an AUTO-UPDATE callsign holding " + call);
    }
  });
  return 0;
}
