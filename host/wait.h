// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Waiting: the server's only pause, while another program holds the lock of
// the import file.
namespace host {

// Returns after about `milliseconds`, or at once when a test's hook takes it.
void sleepMilliseconds(int milliseconds);

// Test seam: a hook called in place of every wait, so that a test of a lock
// held for a minute runs in no time and can count the waits. The programs
// never set one. Null removes it.
using SleepHook = void (*)(int milliseconds);
void setSleepHook(SleepHook hook);

// For each host's sleepMilliseconds: true when a hook took the wait.
bool sleepTakenByHook(int milliseconds);

}  // namespace host
