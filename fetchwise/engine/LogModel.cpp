#include "fetchwise/engine/LogModel.h"

namespace lan::fetchwise {

void LogModel::Clear() {
  text_.clear();
  lastLineStart_ = 0;
  reportedUpTo_ = 0;
}

void LogModel::Append(const std::string& message) {
  if (text_.size() + message.size() >= kClearAt) Clear();
  if (message.rfind("\r\n", 0) == 0) {
    text_ += message;
  } else {
    text_.replace(lastLineStart_, std::string::npos, message);
  }
  size_t lastFeed = text_.rfind('\n');
  lastLineStart_ = lastFeed == std::string::npos ? 0 : lastFeed + 1;

  // Lines between what was reported and the new last line are finished for good: later
  // messages only ever replace the last line.
  while (reportedUpTo_ < lastLineStart_) {
    size_t feed = text_.find('\n', reportedUpTo_);
    std::string line = text_.substr(reportedUpTo_, feed - reportedUpTo_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    reportedUpTo_ = feed + 1;
    if (onFinishedLine) onFinishedLine(line);
  }
}

}  // namespace lan::fetchwise
