// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/wait.h"

#include <time.h>

#include <cerrno>

namespace host {

void sleepMilliseconds(int milliseconds) {
  if (sleepTakenByHook(milliseconds) || milliseconds <= 0) return;
  struct timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace host
