// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/wait.h"

namespace host {
namespace {
SleepHook sleepHook = nullptr;
}  // namespace

void setSleepHook(SleepHook hook) { sleepHook = hook; }

bool sleepTakenByHook(int milliseconds) {
  if (sleepHook == nullptr) return false;
  sleepHook(milliseconds);
  return true;
}

}  // namespace host
