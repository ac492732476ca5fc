// SPDX-License-Identifier: GPL-2.0-or-later
// A job split over threads: workers run their jobs and are waited for, and a
// file opened again for another thread reads the same file by its own handle,
// also once its name has gone to another file.
#include <gtest/gtest.h>

#include <string>

#include "host/file.h"
#include "host/worker.h"
#include "tests/test_support.h"

namespace {

struct Reading {
  host::File* file;
  int64_t offset;
  std::string got;
  int err = -1;
};

void readFourBytes(void* context) {
  Reading* r = static_cast<Reading*>(context);
  char bytes[4];
  size_t n = 0;
  r->err = host::readAt(*r->file, r->offset, bytes, sizeof bytes, n);
  r->got.assign(bytes, n);
}

TEST(Worker, ReadsByItsOwnOpeningWhileTheNameGoesToAnotherFile) {
  EXPECT_GE(host::processorCount(), 1u);
  wptest::TempDir dir;
  wptest::writeFile(dir / "wp.sys", "0123456789");
  wptest::writeFile(dir / "new.sys", "abcdefghij");
  host::File file, again;
  ASSERT_EQ(host::openHostFile(file, dir / "wp.sys", host::Access::kRead), host::kOk);
  ASSERT_EQ(host::reopenForReading(file, again), host::kOk);
#ifndef _WIN32
  // (Windows refuses to rename over a file that is open.)
  ASSERT_EQ(host::renameHostFile(dir / "new.sys", dir / "wp.sys"), host::kOk);
#endif

  Reading there{&again, 6, "", -1};
  host::Worker worker;
  ASSERT_TRUE(host::startWorker(worker, readFourBytes, &there));
  Reading here{&file, 2, "", -1};
  readFourBytes(&here);
  host::joinWorker(worker);
  EXPECT_FALSE(worker.running);
  EXPECT_EQ(there.err, host::kOk);
  EXPECT_EQ(there.got, "6789");
  EXPECT_EQ(here.got, "2345");

  // Each handle closes on its own.
  EXPECT_EQ(host::closeFile(again), host::kOk);
  readFourBytes(&here);
  EXPECT_EQ(here.got, "2345");
  EXPECT_EQ(host::closeFile(file), host::kOk);
  host::File closed;
  EXPECT_EQ(host::reopenForReading(closed, again), host::kFileNotOpen);
}

}  // namespace
