#include "common/text/Text.h"

#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unistr.h>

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
  if (mode == Unmappable::NumericReferences) {
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC, nullptr, nullptr,
                          &status);
  } else {
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                          &status);
    ucnv_setSubstChars(conv, "?", 1, &status);  // ICU's own choice would be the control 0x1A
  }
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

}  // namespace lan
