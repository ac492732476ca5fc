// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/record_layout.h"


namespace formats {

const RecordLayout& layoutOfTimeWidth(size_t timeWidth) { return timeWidth == 8 ? kLayout202 : kLayout194; }

const RecordLayout* layoutNamed(int name) {
  if (name == kLayout194.name) return &kLayout194;
  if (name == kLayout202.name) return &kLayout202;
  return nullptr;
}

}  // namespace formats
