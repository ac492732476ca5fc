// SPDX-License-Identifier: GPL-2.0-or-later
#include "ndxbuild/console.h"

#include "host/console.h"

namespace ndxbuild {
namespace {

// Adapts host::consoleOut to Console's callback signature; the context is ignored, so
// standardOutput can leave it null.
void toStandardOutput(void*, std::string_view text) { host::consoleOut(text); }

}  // namespace

Console standardOutput() { return Console{toStandardOutput, nullptr}; }

}  // namespace ndxbuild
