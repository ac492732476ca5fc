// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Running ndxbuild: a process of its own, started by its path (host/child.h),
// so that nothing from outside (PATH, the folder's spelling) changes which
// program runs or what it is handed.
#include <string>

#include "tools/wp_reindex/reindex.h"

namespace wp_reindex {

// The ndxbuild beside this program when there is one, else the one the
// host's packages install (/usr/bin/ndxbuild); on Windows only the
// NDXBUILD.EXE beside it.
std::string builderPath();

// Runs `program` with the one argument `wpFolder`, its console taken into
// `console`, and waits for its end. 0, or the host's error number of a
// failed start (host::startErrorText tells it).
int runBuilder(const std::string& program, const std::string& wpFolder, BuilderConsole& console, BuilderEnd& end);

}  // namespace wp_reindex
