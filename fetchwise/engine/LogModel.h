#pragma once
// The log box's text and its rules, kept apart from any widget so that the dialog, the console
// and the tests see the same thing.
//   - a message that begins with "\r\n" goes below the log;
//   - any other message replaces the log's last, unfinished line (a status line);
//   - the log is emptied before a message that would bring it to 29000 characters.

#include <cstddef>
#include <functional>
#include <string>

namespace lan::fetchwise {

class LogModel {
 public:
  static constexpr size_t kClearAt = 29000;

  // Called with each line as it becomes finished (without its line break), in order.
  std::function<void(const std::string&)> onFinishedLine;

  void Append(const std::string& message);
  void Clear();

  const std::string& text() const { return text_; }
  // The unfinished last line: the current status line, or "".
  std::string StatusLine() const { return text_.substr(lastLineStart_); }

 private:
  std::string text_;
  size_t lastLineStart_ = 0;
  size_t reportedUpTo_ = 0;  // lines before this were handed to onFinishedLine
};

}  // namespace lan::fetchwise
