#pragma once
// Text rules shared by the suite: UTF-8 inside, windows-1251 where a file format asks for it.

#include <string>
#include <string_view>

namespace lan {

// Unicode lower-casing of a UTF-8 text (Latin, Cyrillic and the rest): "МУЗЫКА" -> "музыка".
std::string ToLowerUtf8(std::string_view utf8);

// Decodes windows-1251 bytes into UTF-8.
std::string DecodeWindows1251(std::string_view bytes);

enum class Unmappable {
  Substitute,         // characters outside windows-1251 become '?'
  NumericReferences,  // ... become HTML numeric character references, "&#8364;"-style
};

// Encodes a UTF-8 text into windows-1251 bytes.
std::string EncodeWindows1251(std::string_view utf8, Unmappable mode = Unmappable::Substitute);

}  // namespace lan
