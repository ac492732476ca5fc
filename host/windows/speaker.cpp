// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/speaker.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace host {
namespace {

std::vector<Tone> requests;

}  // namespace

// Beep sounds the tone for its whole length and then stops, so silence asks
// nothing more of the speaker.
void speakerTone(int hertz, int milliseconds) {
  requests.push_back(Tone{hertz, milliseconds});
  if (hertz >= 37 && milliseconds > 0) ::Beep(static_cast<DWORD>(hertz), static_cast<DWORD>(milliseconds));
}

void speakerSilence() { requests.push_back(Tone{0, 0}); }

const std::vector<Tone>& speakerRequests() { return requests; }

}  // namespace host
