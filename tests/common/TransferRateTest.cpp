#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/clock/TransferRate.h"

namespace lan {
namespace {

constexpr uint64_t kMax64 = std::numeric_limits<uint64_t>::max();

// A copy moving 10 MB a second, seen every 100 ms from `fromMs` to `toMs`.
void Steady(TransferRate& rate, int64_t fromMs, int64_t toMs, uint64_t startBytes = 0) {
  rate.Start(fromMs, startBytes);
  for (int64_t t = fromMs + 100; t <= toMs; t += 100) {
    rate.Add(t, startBytes + static_cast<uint64_t>(t - fromMs) * 10'000);
  }
}

TEST(TransferRate, SteadyCopyGivesItsRateAndTimeLeft) {
  TransferRate rate;
  Steady(rate, 0, 8000);
  ASSERT_TRUE(rate.BytesPerSecond(8000));
  EXPECT_NEAR(*rate.BytesPerSecond(8000), 10e6, 1);
  // 80 MB done of 200 MB: 12 s to go.
  EXPECT_EQ(rate.SecondsLeft(8000, 200'000'000), 12u);
  EXPECT_EQ(RateAndTimeLeftText(rate, 8000, 200'000'000), "10.0 MB/s, 0:12 left");
  EXPECT_EQ(RateAndTimeLeftText(rate, 8000, std::nullopt), "10.0 MB/s");
  // Already past the total (a destination longer than expected): nothing left, never a wrap.
  EXPECT_EQ(rate.SecondsLeft(8000, 1000), 0u);
}

TEST(TransferRate, SaysNothingUntilItHasSeenEnough) {
  TransferRate rate;
  EXPECT_FALSE(rate.BytesPerSecond(0));
  EXPECT_EQ(RateAndTimeLeftText(rate, 0, 100), "");
  Steady(rate, 0, 900);
  EXPECT_FALSE(rate.BytesPerSecond(900));
  // A resumed copy starts behind its bytes: what it had is no speed.
  Steady(rate, 5000, 6000, 4'000'000'000);
  EXPECT_NEAR(*rate.BytesPerSecond(6000), 10e6, 1);
}

TEST(TransferRate, AFrozenCopySlowsAndThenHasNoTimeLeft) {
  TransferRate rate;
  Steady(rate, 0, 3000);  // 30 MB, then nothing more
  // The window ends now: 30 MB over the last 5 s.
  EXPECT_NEAR(*rate.BytesPerSecond(5000), 6e6, 1);
  // Nothing moved for a whole window.
  EXPECT_FALSE(rate.BytesPerSecond(8100));
  EXPECT_FALSE(rate.SecondsLeft(8100, 100'000'000));
}

TEST(TransferRate, ACountThatGoesBackStartsOver) {
  TransferRate rate;
  Steady(rate, 0, 3000);
  rate.Add(3100, 5);  // a new file's count
  EXPECT_EQ(rate.Done(), 5u);
  EXPECT_FALSE(rate.BytesPerSecond(3500));
  // So does a clock that went back.
  rate.Add(100, 6);
  EXPECT_FALSE(rate.BytesPerSecond(900));
}

TEST(TransferRate, ValuesAtTheEndsOfTheirRange) {
  TransferRate rate;
  rate.Start(0, 0);
  rate.Add(2000, 2);  // one byte a second
  EXPECT_EQ(rate.SecondsLeft(2000, kMax64), kMax64);  // held at the top, never wrapped
  EXPECT_EQ(RateAndTimeLeftText(rate, 2000, kMax64), "1 B/s, over 99 h left");
  rate.Start(0, 0);
  rate.Add(1000, kMax64);
  EXPECT_EQ(RateAndTimeLeftText(rate, 1000, kMax64), "18.4 EB/s, 0:00 left");
}

TEST(TransferRate, DurationsAsAClockShowsThem) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0:00"},           {9, "0:09"},         {247, "4:07"},
      {3600, "1:00:00"},     {3909, "1:05:09"},   {359'999, "99:59:59"},
      {360'000, "over 99 h"}, {kMax64, "over 99 h"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(DurationText(seconds), text) << seconds;
}

}  // namespace
}  // namespace lan
