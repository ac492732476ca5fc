// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the builder's lines go: standard output when it runs as a program,
// wherever a caller that runs it inside another program says (nowhere, for
// the server's quiet rebuild of a stale index).
#include <string_view>

namespace ndxbuild {

struct Console {
  // Null: the lines go nowhere.
  void (*write)(void* context, std::string_view text) = nullptr;
  void* context = nullptr;
};

// The process's standard output (host/console.h).
Console standardOutput();

inline void say(const Console& console, std::string_view text) {
  if (console.write != nullptr) console.write(console.context, text);
}

}  // namespace ndxbuild
