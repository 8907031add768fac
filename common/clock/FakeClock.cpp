#include "common/clock/FakeClock.h"

namespace lan {

int64_t FakeClock::WallSeconds() const {
  return wallBaseSeconds_ + (nowMs_.load() - startMs_) / 1000;
}

void FakeClock::SleepMs(int64_t ms) {
  if (ms <= 0) return;
  sleptMs_ += ms;
  nowMs_ += ms;
}

void FakeClock::Advance(int64_t ms) { nowMs_ += ms; }

}  // namespace lan
