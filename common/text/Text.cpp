#include "common/text/Text.h"

#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace lan {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU converters keep state, so each thread gets its own.
UConverter* Windows1251Converter() {
  thread_local ConverterPtr converter = [] {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr c(ucnv_open("windows-1251", &status));
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no windows-1251 converter");
    return c;
  }();
  ucnv_reset(converter.get());
  return converter.get();
}

// ICU's own callbacks skip the default-ignorable characters instead of substituting or escaping
// them, so U+202E would vanish from a page and its link would name another file. This one
// writes every character it is given: a reference, or the '?' of `context` (when not null).
void WriteUnmappable(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                     UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone
  *err = U_ZERO_ERROR;
  if (context != nullptr) {
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
    return;
  }
  char ref[16];
  const int n = std::snprintf(ref, sizeof ref, "&#%d;", static_cast<int>(codePoint));
  ucnv_cbFromUWriteBytes(args, ref, n, 0, err);
}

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

std::string VisibleText(std::string_view utf8, std::string_view kept) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t length;
    const char32_t c = Decode(utf8, i, length);
    if (c == kInvalid || IsC1(c) || c == 0x2028 || c == 0x2029 || IsInvisibleFormat(c)) {
      out += kReplacement;
    } else if ((c < 0x20 || c == 0x7F) && kept.find(static_cast<char>(c)) == std::string_view::npos) {
      out += ControlPicture(c);
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace

std::string ToLowerUtf8(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  text.toLower(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string DecodeWindows1251(std::string_view bytes) {
  UConverter* conv = Windows1251Converter();
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), conv, status);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string EncodeWindows1251(std::string_view utf8, Unmappable mode) {
  UConverter* conv = Windows1251Converter();
  UErrorCode status = U_ZERO_ERROR;
  // '?' rather than ICU's own substitute, the control 0x1A.
  static const char kQuestionMark = '?';
  ucnv_setFromUCallBack(conv, WriteUnmappable, mode == Unmappable::Substitute ? &kQuestionMark : nullptr,
                        nullptr, nullptr, &status);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // A reference takes at most 10 bytes ("&#1114111;") for each UTF-16 unit.
  std::string out(static_cast<size_t>(text.length()) * 10 + 1, '\0');
  status = U_ZERO_ERROR;
  int32_t written = text.extract(out.data(), static_cast<int32_t>(out.size()), conv, status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<size_t>(written));
  return out;
}

bool IsInvisibleFormat(char32_t c) {
  return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

std::string OneLineText(std::string_view utf8) { return VisibleText(utf8, {}); }

std::string LogText(std::string_view utf8) { return VisibleText(utf8, "\t\n\r"); }

std::string MarkupText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t length;
    const char32_t c = Decode(utf8, i, length);
    if (c == kInvalid || c == 0xFFFE || c == 0xFFFF) {
      out += kReplacement;
    } else if (c == '\t' || c == '\n' || c == '\r' || c == 0x7F || IsC1(c) || IsInvisibleFormat(c)) {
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

std::string HumanSize(uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " B";
  static const char* const units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  // In whole tenths, without floating point (whose decimal mark follows the user's locale).
  const unsigned __int128 tenthsOfBytes = static_cast<unsigned __int128>(bytes) * 10;
  uint64_t divisor = 1000;
  size_t unit = 0;
  auto tenths = [&] { return static_cast<uint64_t>((tenthsOfBytes + divisor / 2) / divisor); };
  // 999,950 bytes would round to "1000.0 kB": that is 1.0 MB.
  while (tenths() >= 10000 && unit + 1 < std::size(units)) {
    divisor *= 1000;
    ++unit;
  }
  const uint64_t t = tenths();
  return std::to_string(t / 10) + "." + std::to_string(t % 10) + " " + units[unit];
}

}  // namespace lan
