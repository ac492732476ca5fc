// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/speaker.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#if defined(__linux__)
#include <linux/kd.h>
#endif

namespace host {
namespace {

std::vector<Tone> requests;

// The PC timer's clock; the tone interface takes its divisor.
constexpr long kTimerHz = 1193180;

int consoleFd() {
  static int fd = -2;
  if (fd == -2) {
    fd = ::open("/dev/tty0", O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) fd = ::open("/dev/console", O_WRONLY | O_CLOEXEC | O_NOCTTY);
  }
  return fd;
}

bool setTone(int hertz) {
#if defined(__linux__) && defined(KIOCSOUND)
  int fd = consoleFd();
  if (fd < 0) return false;
  long divisor = hertz > 0 ? kTimerHz / hertz : 0;
  return ::ioctl(fd, KIOCSOUND, divisor) == 0;
#else
  (void)hertz;
  return false;
#endif
}

}  // namespace

void speakerTone(int hertz, int milliseconds) {
  requests.push_back(Tone{hertz, milliseconds});
  if (setTone(hertz)) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void speakerSilence() {
  requests.push_back(Tone{0, 0});
  setTone(0);
}

const std::vector<Tone>& speakerRequests() { return requests; }

}  // namespace host
