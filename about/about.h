// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What every program of the package says of itself with --version.
#include <string>
#include <string_view>

namespace about {

// The package's name and version: CMake's project version, which the Debian
// package carries too.
extern const char* const kPackage;
extern const char* const kVersion;

// The --version text: "<program> (wpservice) <version>" and the licence line.
std::string versionText(std::string_view program);

}  // namespace about
