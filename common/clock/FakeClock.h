#pragma once

#include <atomic>

#include "common/clock/Clock.h"

namespace lan {

// A clock that moves only when told to; sleeping advances it at once. Thread-safe.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(int64_t startMs = 1'000'000, int64_t wallSeconds = 1'700'000'000)
      : nowMs_(startMs), wallBaseSeconds_(wallSeconds), startMs_(startMs) {}

  int64_t MonotonicMs() const override { return nowMs_.load(); }
  int64_t WallSeconds() const override;
  void SleepMs(int64_t ms) override;

  void Advance(int64_t ms);
  // Total time that sleeps asked for, to check how long an engine waited.
  int64_t SleptMs() const { return sleptMs_.load(); }

 private:
  std::atomic<int64_t> nowMs_;
  std::atomic<int64_t> sleptMs_{0};
  int64_t wallBaseSeconds_;
  int64_t startMs_;
};

}  // namespace lan
