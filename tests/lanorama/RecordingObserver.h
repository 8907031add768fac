#pragma once
// A search observer that keeps what the search told it: status texts (each change once), the
// errors it showed, and how often it started and stopped refreshing.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "lanorama/engine/SearchObserver.h"

namespace lan::lanorama {

class RecordingObserver final : public SearchObserver {
 public:
  void SetStatusText(const std::string& text) override {
    std::lock_guard lock(mutex);
    if (statuses.empty() || statuses.back() != text) statuses.push_back(text);
  }
  void StartRefresh() override { ++refreshes; }
  void StopRefresh() override { ++stops; }
  void ShowError(const std::string& text, const std::string& caption) override {
    std::lock_guard lock(mutex);
    errors.push_back(caption + ": " + text);
  }
  std::mutex mutex;
  std::vector<std::string> statuses;
  std::vector<std::string> errors;
  std::atomic<int> refreshes{0}, stops{0};
};

}  // namespace lan::lanorama
