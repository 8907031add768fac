#include <gtest/gtest.h>

#include "common/clock/Clock.h"
#include "common/clock/FakeClock.h"
#include "common/settings/MemorySettingsStore.h"

namespace lan {
namespace {

TEST(FakeClock, SleepingAdvancesAtOnce) {
  FakeClock clock(5000, 1'700'000'000);
  const int64_t before = SystemClock::Instance().MonotonicMs();
  clock.SleepMs(300'000);  // a reconnect limit of five minutes
  EXPECT_EQ(clock.MonotonicMs(), 305'000);
  EXPECT_EQ(clock.WallSeconds(), 1'700'000'300);
  EXPECT_EQ(clock.SleptMs(), 300'000);
  clock.Advance(1000);
  EXPECT_EQ(clock.MonotonicMs(), 306'000);
  EXPECT_EQ(clock.SleptMs(), 300'000);
  EXPECT_LT(SystemClock::Instance().MonotonicMs() - before, 5000) << "no real waiting";
}

TEST(MemorySettingsStore, KeepsValuesByTypeUnderCaseInsensitiveKeys) {
  MemorySettingsStore store;
  const std::string key = "Software\\Tinkerby's Soft";
  EXPECT_FALSE(store.ReadDword(key, "Compare").has_value());
  ASSERT_TRUE(store.CreateKey(key));
  EXPECT_TRUE(store.HasKey("software/tinkerby's soft/"));
  ASSERT_TRUE(store.WriteDword(key, "Compare", 1));
  ASSERT_TRUE(store.WriteString(key, "SourcePaths", "a\n\n\n\n"));
  ASSERT_TRUE(store.WriteBytes("Software\\QV\\Lanorama\\Settings", "WindowPos", {1, 2, 3}));
  EXPECT_EQ(store.ReadDword("SOFTWARE\\Tinkerby's Soft", "Compare"), 1u);
  EXPECT_EQ(store.ReadString(key, "SourcePaths"), "a\n\n\n\n");
  EXPECT_FALSE(store.ReadString(key, "Compare").has_value()) << "a dword is no string";
  EXPECT_EQ(store.ReadBytes("Software/QV/Lanorama/Settings", "WindowPos"),
            (std::vector<uint8_t>{1, 2, 3}));

  store.SetFailing(true);
  EXPECT_FALSE(store.CreateKey("Software\\Other"));
  EXPECT_FALSE(store.WriteDword(key, "Compare", 0));
  EXPECT_EQ(store.ReadDword(key, "Compare"), 1u) << "reading still works";
}

}  // namespace
}  // namespace lan
