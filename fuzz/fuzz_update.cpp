// SPDX-License-Identifier: GPL-2.0-or-later
// A WP UPDATE message of any bytes (its header line and body) taken in against
// a small, sound database and index: the run always ends normally, fbb.wp
// grows by whole records only behind its earlier records, left as they were,
// and no other file changes. Under a fault the run ends as checkFaulted says.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_intake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wpfuzz::takeInMessage(data, size, "WP UPDATE", [](const std::string&) {});
  return 0;
}
