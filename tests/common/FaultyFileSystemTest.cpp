#include <gtest/gtest.h>

#include "common/clock/FakeClock.h"
#include "common/fs/FaultyFileSystem.h"
#include "common/fs/LocalFileSystem.h"
#include "tests/support/TempDir.h"

namespace lan::test {
namespace {

class FaultyFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_.resize(10'000);
    for (size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<char>(i * 7);
    WriteLocalFile(file_, content_);
  }

  // Reads the whole file in chunks; the error code of the first failed read, if any.
  std::pair<std::string, int> ReadAll(size_t chunk = 4096) {
    auto f = faulty_.Open(file_, OpenMode::Read);
    if (!f.ok()) return {"", f.error};
    std::string out;
    std::string buf(chunk, '\0');
    for (;;) {
      auto r = f.value->Read(buf.data(), chunk);
      if (!r.ok()) return {out, r.error};
      if (r.value == 0) return {out, 0};
      out.append(buf.data(), r.value);
    }
  }

  TempDir dir_;
  std::string file_ = dir_ / "source.bin";
  std::string content_;
  FaultyFileSystem faulty_{LocalFileSystem::Instance()};
};

TEST_F(FaultyFileSystemTest, OpenFailsACountedNumberOfTimes) {
  faulty_.FailOpen(file_, 2, EACCES);
  EXPECT_EQ(faulty_.Open(file_, OpenMode::Read).error, EACCES);
  EXPECT_EQ(faulty_.Open(file_, OpenMode::Read).error, EACCES);
  EXPECT_TRUE(faulty_.Open(file_, OpenMode::Read).ok());
  EXPECT_TRUE(faulty_.Open(dir_ / "other", OpenMode::Truncate).ok()) << "other paths unaffected";
}

TEST_F(FaultyFileSystemTest, OpenFailsUntilTheClockSaysSo) {
  FakeClock clock(0);
  faulty_.FailOpenUntil(file_, clock, 60'000);
  EXPECT_EQ(faulty_.Open(file_, OpenMode::Read).error, ENOENT);
  clock.SleepMs(59'999);
  EXPECT_FALSE(faulty_.Open(file_, OpenMode::Read).ok());
  clock.SleepMs(1);
  EXPECT_TRUE(faulty_.Open(file_, OpenMode::Read).ok());
}

TEST_F(FaultyFileSystemTest, ReadFailsAtAnOffsetOnceOrAlways) {
  faulty_.FailReadAt(file_, 5000, /*repeatedly=*/false);
  auto [first, error] = ReadAll();
  EXPECT_EQ(error, EIO);
  EXPECT_EQ(first, content_.substr(0, 4096)) << "reads before the offset pass";
  EXPECT_EQ(ReadAll(), std::make_pair(content_, 0)) << "a one-time fault is spent";

  faulty_.ClearFaults();
  faulty_.FailReadAt(file_, 5000, /*repeatedly=*/true);
  EXPECT_EQ(ReadAll().second, EIO);
  EXPECT_EQ(ReadAll().second, EIO);
}

TEST_F(FaultyFileSystemTest, AltersAByteForItsFirstReadings) {
  faulty_.AlterReadAt(file_, 4100, 2);
  for (int reading = 0; reading < 3; ++reading) {
    auto [got, error] = ReadAll();
    ASSERT_EQ(error, 0);
    ASSERT_EQ(got.size(), content_.size());
    EXPECT_EQ(got[4100] != content_[4100], reading < 2) << "reading " << reading;
    got[4100] = content_[4100];
    EXPECT_EQ(got, content_) << "nothing else altered";
  }
}

TEST_F(FaultyFileSystemTest, ShortReadsStillDeliverEverything) {
  faulty_.ShortReads(file_, 100);
  auto f = faulty_.Open(file_, OpenMode::Read);
  char buf[4096];
  EXPECT_EQ(f.value->Read(buf, sizeof buf).value, 100u);
  EXPECT_EQ(ReadAll(), std::make_pair(content_, 0));
  EXPECT_EQ(ReadFully(*faulty_.Open(file_, OpenMode::Read).value, buf, sizeof buf).value, 4096u);
}

TEST_F(FaultyFileSystemTest, WritesFailWhenTheDiskIsFull) {
  const std::string dest = dir_ / "dest.bin";
  faulty_.FailWriteAfter(dest, 2500);
  auto f = faulty_.Open(dest, OpenMode::Truncate);
  auto w1 = f.value->Write(content_.data(), 2000);
  EXPECT_TRUE(w1.ok());
  auto w2 = f.value->Write(content_.data() + 2000, 2000);
  EXPECT_EQ(w2.error, ENOSPC);
  EXPECT_EQ(w2.value, 500u) << "what fitted was written";
  EXPECT_EQ(f.value->Write("x", 1).error, ENOSPC);
  f.value->Close();
  EXPECT_EQ(ReadLocalFile(dest), content_.substr(0, 2500));
}

TEST_F(FaultyFileSystemTest, ListingBreaksAfterSomeEntries) {
  for (int i = 0; i < 5; ++i) WriteLocalFile(dir_ / ("f" + std::to_string(i)), "x");
  faulty_.FailListingAfter(dir_.path(), 3);
  auto listing = faulty_.List(dir_.path());
  ASSERT_TRUE(listing.ok());
  int n = 0;
  while (listing.value->Next()) ++n;
  EXPECT_EQ(n, 3);
  EXPECT_EQ(listing.value->Error(), EIO);
}

}  // namespace
}  // namespace lan::test
