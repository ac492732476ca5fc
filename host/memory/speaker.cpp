// SPDX-License-Identifier: GPL-2.0-or-later
// The memory host's speaker: requests recorded, nothing sounded.
#include "host/speaker.h"

namespace host {
namespace {

std::vector<Tone>& requests() {
  static auto* tones = new std::vector<Tone>;
  return *tones;
}

}  // namespace

void speakerTone(int hertz, int milliseconds) { requests().push_back(Tone{hertz, milliseconds}); }
void speakerSilence() { requests().push_back(Tone{0, 0}); }
const std::vector<Tone>& speakerRequests() { return requests(); }

namespace memory {
void clearSpeaker() { requests().clear(); }
}  // namespace memory

}  // namespace host
