// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Running ndxbuild: a POSIX process of its own, started by its path without a
// shell, so that nothing from outside (PATH, the data folder's spelling)
// changes which program runs or what it is handed.
#include <string>

#include "tools/wp_reindex/reindex.h"

namespace wp_reindex {

// The ndxbuild beside this program when there is one, else /usr/bin/ndxbuild.
std::string builderPath();

// Runs `program` with the one argument `wpFolder`, its standard output and
// error taken into `console`, its standard input empty, and waits for its end.
// 0, or the errno value of a failed start.
int runBuilder(const std::string& program, const std::string& wpFolder, BuilderConsole& console, BuilderEnd& end);

}  // namespace wp_reindex
