#pragma once
// The log box's text and its rules, kept apart from any widget so that the dialog, the console
// and the tests see the same thing; the window only mirrors what this decides.
//   - a message that begins with "\r\n" goes below the log;
//   - any other message replaces the log's last, unfinished line (a status line);
//   - the log is emptied before a message that would bring it to 29000 characters;
//   - the log never holds more than 32000 characters: the rest of a message is cut off.
// Characters are counted as the window counts them, in UTF-16 units (a Cyrillic letter is one,
// though two bytes here; a character beyond the BMP is two), so both clear at the same message.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace lan::fetchwise {

class LogModel {
 public:
  static constexpr size_t kClearAt = 29000;
  static constexpr size_t kLimit = 32000;

  // What one Append did, for a view that mirrors the log: emptied first or not, then the text
  // from `from` (in characters as counted here) to the end replaced by `inserted`.
  struct Edit {
    bool cleared = false;
    size_t from = 0;
    std::string inserted;
  };

  // Called with each line as it becomes finished (without its line break), in order.
  std::function<void(const std::string&)> onFinishedLine;

  Edit Append(std::string_view message);
  void Clear();

  const std::string& text() const { return text_; }
  // The log's length in characters as the window counts them.
  size_t length() const { return length_; }
  // The unfinished last line: the current status line, or "".
  std::string StatusLine() const { return text_.substr(lastLineStart_); }

  // UTF-16 units of a UTF-8 text.
  static size_t Units(std::string_view utf8);

 private:
  std::string text_;
  size_t length_ = 0;             // in units
  size_t lastLineStart_ = 0;      // in bytes
  size_t lastLineStartUnits_ = 0;
  size_t reportedUpTo_ = 0;  // lines before this were handed to onFinishedLine
};

}  // namespace lan::fetchwise
