#pragma once
// The speed of a copy and the time it still needs, as the windows show them beside their bars.
// The rate is taken over the last few seconds of progress, so a pause or a faster stretch shows
// soon, and a copy that has stopped moving has no time left to offer rather than an old guess.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace lan {

class TransferRate {
 public:
  static constexpr int64_t kWindowMs = 5000;
  // Less than this much time seen gives no rate: the first read of a copy says nothing yet.
  static constexpr int64_t kLeastSpanMs = 1000;

  // A new job: forget what was seen. `done` is the job's byte count now (a resumed copy starts
  // behind what it had).
  void Start(int64_t nowMs, uint64_t done);
  // The job's byte count at a moment. A count that goes back starts over from it.
  void Add(int64_t nowMs, uint64_t done);

  // Bytes per second over the window up to `nowMs`; none while too little was seen, or when
  // nothing moved for the whole window.
  std::optional<double> BytesPerSecond(int64_t nowMs) const;
  // Seconds until `total` is reached at that rate; none without a rate.
  std::optional<uint64_t> SecondsLeft(int64_t nowMs, uint64_t total) const;
  // Seconds that `bytes` more take at that rate (the rest of one file, say).
  std::optional<uint64_t> SecondsFor(int64_t nowMs, uint64_t bytes) const;
  uint64_t Done() const { return samples_.empty() ? 0 : samples_.back().done; }

 private:
  struct Sample {
    int64_t ms;
    uint64_t done;
  };
  std::deque<Sample> samples_;
};

// "12.3 MB/s" (the units of HumanSize).
std::string RateText(double bytesPerSecond);
// "0:09", "4:07", "1:05:09"; past 99 hours "over 99 h".
std::string DurationText(uint64_t seconds);
// What a window shows beside a bar: "12.3 MB/s, 4:07 left"; the rate alone without a total;
// empty without a rate.
std::string RateAndTimeLeftText(const TransferRate& rate, int64_t nowMs,
                                std::optional<uint64_t> total);

}  // namespace lan
