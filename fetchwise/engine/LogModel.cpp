#include "fetchwise/engine/LogModel.h"

#include "common/text/Text.h"

namespace lan::fetchwise {

namespace {

size_t UnitsOfLead(unsigned char c) {
  if ((c & 0xC0) == 0x80) return 0;  // a continuation byte
  return c >= 0xF0 ? 2 : 1;          // beyond the BMP: a surrogate pair
}

// The longest start of `utf8` that holds at most `units` units, never splitting a character.
std::string_view Head(std::string_view utf8, size_t units) {
  size_t used = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const size_t u = UnitsOfLead(static_cast<unsigned char>(utf8[i]));
    if (u != 0 && used + u > units) return utf8.substr(0, i);
    used += u;
  }
  return utf8;
}

}  // namespace

size_t LogModel::Units(std::string_view utf8) {
  size_t units = 0;
  for (char c : utf8) units += UnitsOfLead(static_cast<unsigned char>(c));
  return units;
}

void LogModel::Clear() {
  text_.clear();
  length_ = 0;
  lastLineStart_ = 0;
  lastLineStartUnits_ = 0;
  reportedUpTo_ = 0;
}

LogModel::Edit LogModel::Append(std::string_view raw) {
  // Only whole UTF-8 characters: every view then counts the same text the same way.
  const std::string message = LogText(raw);
  Edit edit;
  if (length_ + Units(message) >= kClearAt && !text_.empty()) {
    Clear();
    edit.cleared = true;
  }
  const bool below = message.rfind("\r\n", 0) == 0;
  const size_t from = below ? text_.size() : lastLineStart_;
  edit.from = below ? length_ : lastLineStartUnits_;
  edit.inserted = std::string(Head(message, kLimit - edit.from));
  text_.replace(from, std::string::npos, edit.inserted);
  length_ = edit.from + Units(edit.inserted);

  size_t lastFeed = text_.rfind('\n');
  const size_t newStart = lastFeed == std::string::npos ? 0 : lastFeed + 1;
  if (newStart >= from) {
    lastLineStartUnits_ = edit.from + Units(std::string_view(text_).substr(from, newStart - from));
  } else {
    lastLineStartUnits_ = Units(std::string_view(text_).substr(0, newStart));
  }
  lastLineStart_ = newStart;

  // Lines between what was reported and the new last line are finished for good: later
  // messages only ever replace the last line.
  while (reportedUpTo_ < lastLineStart_) {
    size_t feed = text_.find('\n', reportedUpTo_);
    std::string line = text_.substr(reportedUpTo_, feed - reportedUpTo_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    reportedUpTo_ = feed + 1;
    if (onFinishedLine) onFinishedLine(line);
  }
  return edit;
}

}  // namespace lan::fetchwise
