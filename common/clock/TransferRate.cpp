#include "common/clock/TransferRate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/text/Text.h"

namespace lan {

void TransferRate::Start(int64_t nowMs, uint64_t done) {
  samples_.clear();
  samples_.push_back({nowMs, done});
}

void TransferRate::Add(int64_t nowMs, uint64_t done) {
  if (samples_.empty() || done < samples_.back().done || nowMs < samples_.back().ms) {
    Start(nowMs, done);
    return;
  }
  samples_.push_back({nowMs, done});
  // Keep one sample at or before the window's start, so the span always covers the window.
  while (samples_.size() > 2 && samples_[1].ms <= nowMs - kWindowMs) samples_.pop_front();
}

std::optional<double> TransferRate::BytesPerSecond(int64_t nowMs) const {
  if (samples_.empty()) return std::nullopt;
  const Sample& last = samples_.back();
  const int64_t end = std::max(nowMs, last.ms);
  // The window ends now, not at the last sample: a copy that froze slows down as it waits.
  std::size_t first = 0;
  while (first + 1 < samples_.size() && samples_[first + 1].ms <= end - kWindowMs) ++first;
  const int64_t span = end - samples_[first].ms;
  if (span < kLeastSpanMs) return std::nullopt;
  const uint64_t moved = last.done - samples_[first].done;
  if (moved == 0) return std::nullopt;
  return static_cast<double>(moved) * 1000.0 / static_cast<double>(span);
}

std::optional<uint64_t> TransferRate::SecondsLeft(int64_t nowMs, uint64_t total) const {
  return SecondsFor(nowMs, total > Done() ? total - Done() : 0);
}

std::optional<uint64_t> TransferRate::SecondsFor(int64_t nowMs, uint64_t bytes) const {
  const std::optional<double> rate = BytesPerSecond(nowMs);
  if (!rate) return std::nullopt;
  const double seconds = std::ceil(static_cast<double>(bytes) / *rate);
  if (seconds >= static_cast<double>(std::numeric_limits<uint64_t>::max())) {
    return std::numeric_limits<uint64_t>::max();
  }
  return static_cast<uint64_t>(seconds);
}

std::string RateText(double bytesPerSecond) {
  // The largest double below 2^64 still converts; 2^64 itself would not.
  const double most = std::nextafter(18446744073709551616.0, 0.0);
  const double clamped = std::min(std::max(bytesPerSecond, 0.0), most);
  return HumanSize(static_cast<uint64_t>(clamped)) + "/s";
}

std::string DurationText(uint64_t seconds) {
  constexpr uint64_t kMostShown = 99 * 3600 + 59 * 60 + 59;
  if (seconds > kMostShown) return "over 99 h";
  const uint64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  auto two = [](uint64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  if (h > 0) return std::to_string(h) + ":" + two(m) + ":" + two(s);
  return std::to_string(m) + ":" + two(s);
}

std::string RateAndTimeLeftText(const TransferRate& rate, int64_t nowMs,
                                std::optional<uint64_t> total) {
  const std::optional<double> perSecond = rate.BytesPerSecond(nowMs);
  if (!perSecond) return {};
  std::string text = RateText(*perSecond);
  if (total) {
    if (const std::optional<uint64_t> left = rate.SecondsLeft(nowMs, *total)) {
      text += ", " + DurationText(*left) + " left";
    }
  }
  return text;
}

}  // namespace lan
