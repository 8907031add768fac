#pragma once
// Text rules shared by the suite: UTF-8 inside, windows-1251 where a file format asks for it.

#include <cstdint>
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

// Encodes a UTF-8 text into windows-1251 bytes. Every character outside the code page becomes
// '?' or a reference, the invisible format characters too (ICU alone would drop those).
std::string EncodeWindows1251(std::string_view utf8, Unmappable mode = Unmappable::Substitute);

// Names from the network shown where a character can do harm: a line feed that splits one
// record into two lines, a tab that shifts columns, an escape sequence that drives the user's
// terminal, a character that XML does not allow, a bidirectional override that shows
// "rlo\u202Eiva.exe" as "rloexe.avi", a character that shows nothing at all.

// Invisible format characters: the bidirectional marks, embeddings, overrides and isolates
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), the zero-width characters
// (U+200B to U+200D, U+2060 to U+2064, U+FEFF), the deprecated format controls (U+206A to
// U+206F) and the interlinear annotation marks (U+FFF9 to U+FFFB).
bool IsInvisibleFormat(char32_t c);

// For line-based outputs (console rows, M3U, DiskDir, messages on a terminal): control
// characters U+0000 to U+001F and U+007F become the visible symbols ␀ to ␟ and ␡ (a line feed
// ␊, a tab ␉, escape ␛); C1 controls, the line and paragraph separators, invisible format
// characters and bytes that are not UTF-8 become �. Everything else stays as it is.
std::string OneLineText(std::string_view utf8);

// As OneLineText, for a text that brings its own line breaks and tabs (a log): tab, line feed
// and carriage return stay as they are.
std::string LogText(std::string_view utf8);

// For XML and HTML text and attribute values: &, <, > and " as entities; tab, line feed and
// carriage return, DEL, C1 controls and invisible format characters as numeric references (so a
// link still names the file, and nothing shows invisibly when read as text); the control
// characters XML 1.0 does not allow at all as the symbols of OneLineText; bytes that are not
// UTF-8 as �.
std::string MarkupText(std::string_view utf8);

// A size for reading at a glance: "1.4 GB". Decimal units (1 kB = 1000 bytes), as the digits of
// the plain size read; whole bytes below 1 kB ("512 B").
std::string HumanSize(uint64_t bytes);

}  // namespace lan
