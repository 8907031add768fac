#include "lanorama/engine/SafeText.h"

#include <cstdint>
#include <cstdio>

namespace lan::lanorama {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The character at `text[at]` and its length in bytes; kInvalid (length 1) for a byte that
// does not start a well-formed UTF-8 sequence.
char32_t Decode(std::string_view text, size_t at, size_t& length) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b = byte(at);
  length = 1;
  if (b < 0x80) return b;
  int more;
  char32_t c;
  char32_t least;
  if (b >= 0xC2 && b <= 0xDF) {
    more = 1, c = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    more = 2, c = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    more = 3, c = b & 0x07, least = 0x10000;
  } else {
    return kInvalid;
  }
  if (at + more >= text.size()) return kInvalid;
  for (int i = 1; i <= more; ++i) {
    const unsigned char n = byte(at + i);
    if ((n & 0xC0) != 0x80) return kInvalid;
    c = (c << 6) | (n & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kInvalid;
  length = static_cast<size_t>(more) + 1;
  return c;
}

// ␀ (U+2400) to ␟ for U+0000 to U+001F, ␡ (U+2421) for U+007F.
std::string ControlPicture(char32_t c) {
  const char32_t picture = c == 0x7F ? 0x2421 : 0x2400 + c;
  std::string out(3, '\0');
  out[0] = static_cast<char>(0xE0 | (picture >> 12));
  out[1] = static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (picture & 0x3F));
  return out;
}

bool IsC1(char32_t c) { return c >= 0x80 && c <= 0x9F; }

}  // namespace

std::string OneLineText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t length;
    const char32_t c = Decode(utf8, i, length);
    if (c == kInvalid || IsC1(c) || c == 0x2028 || c == 0x2029) {
      out += kReplacement;
    } else if (c < 0x20 || c == 0x7F) {
      out += ControlPicture(c);
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string MarkupText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t length;
    const char32_t c = Decode(utf8, i, length);
    if (c == kInvalid || c == 0xFFFE || c == 0xFFFF) {
      out += kReplacement;
    } else if (c == '\t' || c == '\n' || c == '\r' || c == 0x7F || IsC1(c)) {
      char ref[16];
      std::snprintf(ref, sizeof ref, "&#%u;", static_cast<unsigned>(c));
      out += ref;
    } else if (c < 0x20) {
      out += ControlPicture(c);
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace lan::lanorama
