// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The speaker: tones through the Linux console's tone interface where this
// process may use it (silently nothing where it may not), through Beep on
// Windows. Every request is also recorded, so tests can see which tones were
// asked for.
#include <vector>

namespace host {

struct Tone {
  int hertz;         // 0 is silence
  int milliseconds;
};

// Sounds `hertz` for `milliseconds`, then leaves the speaker sounding until the
// next call; speakerSilence() stops it.
void speakerTone(int hertz, int milliseconds);
void speakerSilence();
const std::vector<Tone>& speakerRequests();

}  // namespace host
