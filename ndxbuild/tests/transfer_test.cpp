// The one 16,384-byte transfer buffer: whole 194-byte records out of wp.sys,
// 10-byte entries into the index in writes of 16,380 bytes.
#include "ndxbuild/transfer.h"

#include <gtest/gtest.h>

#include <string>

#include "host/fault.h"
#include "tests/test_support.h"

namespace {

constexpr size_t kRecord = 194;

std::string patterned(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

std::string entryBytes(int n) {
  std::string e(10, '\0');
  for (size_t i = 0; i < 10; ++i) e[i] = static_cast<char>((n * 13 + int(i)) & 0xFF);
  return e;
}

class TransferTest : public ::testing::Test {
 protected:
  void TearDown() override { host::injectFault(0, 0); }
  // Runs the calling order through to the end so the buffer is released.
  void finish() {
    ndxbuild::closeInput();
    ndxbuild::openOutput(dir / "SCRATCH.NDX");
    ndxbuild::closeOutput();
  }
  wptest::TempDir dir;
};

TEST_F(TransferTest, HandsOutWholeRecordsOnly) {
  const size_t sizes[] = {0,     1,     193,   194,   195,       388,       16296,     16297,
                          16383, 16384, 16385, 16490, 16490 + 1, 194 * 170, 32768 + 5, 194 * 1000 + 100};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string bytes = patterned(size);
    ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", bytes));
    ndxbuild::openInput(dir / "WP.SYS");
    unsigned char record[kRecord];
    size_t n = 0;
    while (ndxbuild::readRecord(record, kRecord)) {
      ASSERT_LT(n, size / kRecord);
      ASSERT_EQ(std::string(reinterpret_cast<char*>(record), kRecord), bytes.substr(n * kRecord, kRecord))
          << "record " << n;
      ++n;
    }
    EXPECT_EQ(n, size / kRecord);
    EXPECT_FALSE(ndxbuild::readRecord(record, kRecord));  // stays exhausted
    EXPECT_EQ(ndxbuild::transferState().bufferedBytes, size % kRecord);
    finish();
  }
}

// Exactly 16,384 bytes: one read fills the buffer with 84 records and 88 bytes,
// one refill reads nothing, and the 88 bytes are dropped.
TEST_F(TransferTest, InputOfExactlyOneBuffer) {
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", patterned(16384)));
  host::injectFault(0, 0);  // restarts the operation count
  ndxbuild::openInput(dir / "WP.SYS");
  EXPECT_EQ(host::fileOperationCount(), 2);  // open, first fill
  EXPECT_EQ(ndxbuild::transferState().bufferedBytes, 16384u);
  unsigned char record[kRecord];
  for (int i = 0; i < 84; ++i) ASSERT_TRUE(ndxbuild::readRecord(record, kRecord));
  EXPECT_EQ(host::fileOperationCount(), 2);
  EXPECT_EQ(ndxbuild::transferState().bufferedBytes, 88u);
  EXPECT_FALSE(ndxbuild::readRecord(record, kRecord));
  EXPECT_EQ(host::fileOperationCount(), 3);
  EXPECT_EQ(ndxbuild::transferState().bufferedBytes, 88u);
  finish();
}

// Each refill reads as much as the buffer has room for: right after one, the
// buffer holds 16,384 bytes from the record handed out on, or all that is left.
TEST_F(TransferTest, RefillsFillTheBuffer) {
  for (size_t size : {size_t(194 * 10000 + 57), size_t(16384 * 7), size_t(194 * 84 * 5)}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", patterned(size)));
    host::injectFault(0, 0);
    ndxbuild::openInput(dir / "WP.SYS");
    unsigned char record[kRecord];
    size_t handedOut = 0;
    long reads = host::fileOperationCount();
    while (ndxbuild::readRecord(record, kRecord)) {
      if (host::fileOperationCount() != reads) {
        reads = host::fileOperationCount();
        const size_t left = size - handedOut;
        ASSERT_EQ(ndxbuild::transferState().bufferedBytes + kRecord, left < 16384 ? left : 16384)
            << "record " << handedOut / kRecord;
      }
      handedOut += kRecord;
    }
    EXPECT_EQ(handedOut, size / kRecord * kRecord);
    // One read per 16,384 - 193 bytes at the least, and one more that finds the end.
    EXPECT_LE(reads - 1, long(size / (16384 - 193)) + 2);
    finish();
  }
}

// Entries collect in the buffer: 1,638 fit (16,380 bytes), the 1,639th makes
// a write of those first. The old index stays as it was until closeOutput.
TEST_F(TransferTest, WritesInPiecesOf16380Bytes) {
  struct Case {
    int entries;
    long writesBeforeClose;
    size_t bufferedAtEnd;
  } cases[] = {
      {0, 0, 0},     {1, 0, 10},    {1637, 0, 16370}, {1638, 0, 16380},
      {1639, 1, 10}, {3276, 1, 16380}, {3277, 2, 10}, {5000, 3, 5000 * 10 - 3 * 16380},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", ""));
    ASSERT_TRUE(wptest::writeFile(dir / "wp_sys.ndx", "the old index"));
    ndxbuild::openInput(dir / "WP.SYS");
    ndxbuild::closeInput();
    ndxbuild::openOutput(dir / "WP_SYS.NDX");
    std::string expected;
    for (int n = 0; n < c.entries; ++n) {
      std::string e = entryBytes(n);
      ndxbuild::writeBytes(reinterpret_cast<const unsigned char*>(e.data()), e.size());
      expected += e;
      ASSERT_EQ(ndxbuild::transferState().writes, long(n / 1638));
    }
    EXPECT_EQ(ndxbuild::transferState().writes, c.writesBeforeClose);
    EXPECT_EQ(ndxbuild::transferState().bufferedBytes, c.bufferedAtEnd);
    EXPECT_EQ(wptest::readFile(dir / "wp_sys.ndx"), "the old index");
    ndxbuild::closeOutput();
    EXPECT_EQ(ndxbuild::transferState().writes, c.writesBeforeClose + 1);
    EXPECT_EQ(wptest::readFile(dir / "wp_sys.ndx"), expected);
    // The index took the place of the old one: nothing else is left.
    EXPECT_EQ(wptest::listFolder(dir.path()), (std::vector<std::string>{"wp.sys", "wp_sys.ndx"}));
  }
}

TEST_F(TransferTest, NewIndexGetsTheProgramsSpelling) {
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", ""));
  ndxbuild::openInput(dir / "WP.SYS");
  ndxbuild::closeInput();
  ndxbuild::openOutput(dir / "WP_SYS.NDX");
  ndxbuild::writeBytes(reinterpret_cast<const unsigned char*>("0123456789"), 10);
  ndxbuild::closeOutput();
  EXPECT_EQ(wptest::listFolder(dir.path()), (std::vector<std::string>{"WP_SYS.NDX", "wp.sys"}));
  EXPECT_EQ(wptest::readFile(dir / "WP_SYS.NDX"), "0123456789");
}

}  // namespace
