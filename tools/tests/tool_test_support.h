// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The tools' tests take their temporary folder, whole files and built programs
// run with their output collected from the shared test support, under the
// names they were written with.
#include <string>

#include "tests/test_support.h"

namespace tooltest {

// A temporary folder of the tools' tests' own name.
class TempDir : public wptest::TempDir {
 public:
  TempDir() : wptest::TempDir("wp_tools_") {}
};

using RunResult = wptest::ChildResult;
using wptest::fileExists;
using wptest::readFile;
using wptest::runProgram;
using wptest::writeFile;

}  // namespace tooltest
