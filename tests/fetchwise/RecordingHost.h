#pragma once
// A copy host that keeps what the log box would show: the finished lines, every status line
// shown on the way, and the progress calls. Tests can react to a message (to break a network
// at the right moment) through onMessage.

#include <functional>
#include <string>
#include <vector>

#include "fetchwise/engine/CopyHost.h"
#include "fetchwise/engine/LogModel.h"

namespace lan::test {

class RecordingHost final : public fetchwise::CopyHost {
 public:
  RecordingHost() {
    log.onFinishedLine = [this](const std::string& line) { lines.push_back(line); };
  }

  void LogMessage(const std::string& text) override {
    log.Append(text);
    std::string status = log.StatusLine();
    if (!status.empty()) statuses.push_back(status);
    if (onMessage) onMessage(text);
  }
  void UpdateProgress(const fetchwise::CopyJob& job) override {
    ++progressCalls;
    lastPerMille = job.filePerMille;
  }
  fetchwise::PartSettings CurrentPartSettings() override { return parts; }
  void JobEnded() override { ++jobEnded; }

  bool SawStatus(const std::string& text) const {
    for (const auto& s : statuses) {
      if (s == text) return true;
    }
    return false;
  }

  fetchwise::LogModel log;
  std::vector<std::string> lines;
  std::vector<std::string> statuses;
  std::function<void(const std::string&)> onMessage;
  fetchwise::PartSettings parts;
  int progressCalls = 0;
  int lastPerMille = -1;
  int jobEnded = 0;
};

}  // namespace lan::test
