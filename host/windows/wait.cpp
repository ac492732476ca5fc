// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/wait.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace host {

void sleepMilliseconds(int milliseconds) {
  if (sleepTakenByHook(milliseconds) || milliseconds <= 0) return;
  ::Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace host
