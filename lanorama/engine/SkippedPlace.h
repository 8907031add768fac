#pragma once
// What a search could not search, and which hosts it is searching right now: written by the
// search's threads, read by the window's while the search runs and after it.

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace lan::lanorama {

// A host or share that failed, and why. The names are as the network gave them (data: shown
// through OneLineText); the reason is our own short sentence.
struct SkippedPlace {
  std::string host;
  std::string share;  // empty: the whole host
  std::string reason;
  bool operator==(const SkippedPlace&) const = default;
};

class SearchReport {
 public:
  void Clear() {
    std::lock_guard lock(mutex_);
    skipped_.clear();
    running_.clear();
  }
  void Skipped(SkippedPlace place) {
    std::lock_guard lock(mutex_);
    skipped_.push_back(std::move(place));
  }
  // `key` tells apart hosts of the same name.
  void Started(const void* key, const std::string& host) {
    std::lock_guard lock(mutex_);
    running_.emplace_back(key, host);
  }
  void Finished(const void* key) {
    std::lock_guard lock(mutex_);
    std::erase_if(running_, [key](const auto& r) { return r.first == key; });
  }

  std::vector<SkippedPlace> skipped() const {
    std::lock_guard lock(mutex_);
    return skipped_;
  }
  // In the order they were started.
  std::vector<std::string> running() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& r : running_) names.push_back(r.second);
    return names;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<SkippedPlace> skipped_;
  std::vector<std::pair<const void*, std::string>> running_;
};

// The reasons, as the report words them (one line, plain text). `error` is an errno value.
// A host whose shares could not be listed.
std::string HostSkipReason(int error);
// A host lost in the middle of its walk: what it gave before stays in the list.
std::string HostLostReason(int error);
// A share that fits the scheme but could not be opened.
std::string ShareSkipReason(int error);
extern const char* const kStoppedBeforeReason;  // a host the stopped search never started
extern const char* const kStoppedDuringReason;  // a host the stop cut short

}  // namespace lan::lanorama
