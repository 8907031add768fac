#pragma once
// Time as the engines see it: a monotonic millisecond count, the wall clock, and sleeping.
// Tests hand the engines a FakeClock so that limits of minutes pass at once.

#include <cstdint>

namespace lan {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t MonotonicMs() const = 0;
  // Seconds since 1970-01-01 UTC.
  virtual int64_t WallSeconds() const = 0;
  virtual void SleepMs(int64_t ms) = 0;
};

class SystemClock final : public Clock {
 public:
  static SystemClock& Instance();
  int64_t MonotonicMs() const override;
  int64_t WallSeconds() const override;
  void SleepMs(int64_t ms) override;
};

}  // namespace lan
