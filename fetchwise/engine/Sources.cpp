#include "fetchwise/engine/Sources.h"

#include <algorithm>

namespace lan::fetchwise {

std::vector<std::string> ParseSources(const std::string& text) {
  std::vector<std::string> sources;
  size_t i = 0;
  const size_t n = text.size();
  while (true) {
    while (i < n && text[i] == ' ') ++i;
    if (i >= n) break;
    std::string token;
    if (text[i] == '"') {
      size_t close = text.find('"', i + 1);
      if (close == std::string::npos) close = n;  // a missing closing quote ends at the end
      token = text.substr(i + 1, close - i - 1);
      i = close < n ? close + 1 : n;
    } else if (text.compare(i, 2, "\\\\") == 0) {
      // Two backslashes, the server up to the next backslash, the share up to the following
      // one, then the rest up to the next blank.
      size_t end = i + 2;
      for (int part = 0; part < 2 && end < n; ++part) {
        size_t slash = text.find('\\', end);
        end = slash == std::string::npos ? n : slash + (part == 0 ? 1 : 0);
      }
      if (end < n) {
        size_t blank = text.find(' ', end);
        end = blank == std::string::npos ? n : blank;
      }
      token = text.substr(i, end - i);
      i = end;
    } else {
      size_t blank = text.find(' ', i);
      if (blank == std::string::npos) blank = n;
      token = text.substr(i, blank - i);
      i = blank;
    }
    if (!token.empty()) sources.push_back(token);
  }
  return sources;
}

namespace {

// An unquoted "\\server" or "\\server\share" runs on to the next backslash, blanks included:
// followed by another source it would swallow that one.
bool RunsOn(const std::string& argument) {
  return argument.compare(0, 2, "\\\\") == 0 && std::count(argument.begin() + 2, argument.end(), '\\') < 2;
}

}  // namespace

std::string JoinSourceArguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (!text.empty()) text += ' ';
    const bool quote = a.find(' ') != std::string::npos || (RunsOn(a) && i + 1 < arguments.size());
    text += quote ? "\"" + a + "\"" : a;
  }
  return text;
}

}  // namespace lan::fetchwise
