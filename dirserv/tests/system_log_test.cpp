// SPDX-License-Identifier: GPL-2.0-or-later
// The failure report goes to the system log as well as to standard error,
// as one line under the program's name.
#include "host/system_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dirserv/dirserv.h"
#include "dirserv/failure.h"
#include "formats/bbs_profile.h"
#include "tests/test_support.h"

namespace {

std::vector<std::string>& logged() {
  static std::vector<std::string> lines;
  return lines;
}

void keep(const char* identity, std::string_view line) { logged().push_back(std::string(identity) + ": " + std::string(line)); }

TEST(SystemLog, TheFailureReportIsLoggedUnderTheProgramsName) {
  wptest::TempDir dir;
  std::error_code ec;
  const std::filesystem::path home = std::filesystem::current_path(ec);
  std::filesystem::current_path(dir.path(), ec);
  ASSERT_FALSE(ec);
  host::setSystemLogHook(keep);
  char program[] = "dirserv";
  char missing[] = "nosuch.txt";
  char* argv[] = {program, missing, nullptr};
  EXPECT_EQ(dirserv::runDirserv(2, argv, formats::kLinuxBbs, dir / "fbb.conf"), 2);
  std::string report = dirserv::failureReport(dirserv::failureOf(2, "nosuch.txt"));
  report.pop_back();  // the log takes the line without its end
  EXPECT_EQ(logged(), std::vector<std::string>{"dirserv: " + report});

  host::setSystemLogHook(nullptr);
  std::filesystem::current_path(home, ec);
}

}  // namespace
