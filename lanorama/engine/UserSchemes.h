#pragma once
// The user's own schemes: file lists in the free slots after the seven built-in schemes, made
// in Options and kept in the settings under "Software\QV\Lanorama\Schemes":
//   Count (dword)                  how many entries follow; missing: never saved, the defaults
//   <i>\Name, ShareKeywords, Extensions (strings, words each followed by a tab),
//   <i>\MinSize, MaxSize (64-bit decimal strings, 0 = no limit), <i>\SortColumn (dword)
// for i = 1 .. Count. A file edited by hand loses only the entries it spoils.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/settings/SettingsStore.h"
#include "lanorama/engine/Scheme.h"

namespace lan::lanorama {

inline constexpr const char* kSchemesKey = "Software\\QV\\Lanorama\\Schemes";
inline constexpr int kFirstUserSlot = 7;
inline constexpr int kMaxUserSchemes = kSchemeSlots - kFirstUserSlot;
inline constexpr size_t kMaxSchemeName = 63;    // characters, as LastShemeName keeps them
inline constexpr size_t kMaxSchemeList = 1023;  // characters of a word list, tabs included

// What the user types for a scheme. Word lists: words separated by blanks or commas (a
// leading "." or "*." of an extension is dropped); no share keywords: every share. Sizes: bytes
// or a number with KB, MB, GB, TB (powers of 1000) or KiB, MiB, GiB, TiB; empty or 0: no limit.
// The sort column: its position in the file list's columns (File Name, Last Folder, ...).
struct UserSchemeFields {
  std::string name;
  std::string shareKeywords;
  std::string extensions;
  std::string minSize;
  std::string maxSize;
  int sortColumn = 0;
};

enum class SchemeField { Name, ShareKeywords, Extensions, MinSize, MaxSize, SortColumn };

struct SchemeRefusal {
  SchemeField field;
  std::string message;
};

// The scheme the fields describe (a file list), or why there is none. `takenNames`: the names
// of every other scheme; a name is refused that equals one of them but for case.
struct ParsedScheme {
  std::optional<Scheme> scheme;
  SchemeRefusal refusal;
};
ParsedScheme ParseUserScheme(const UserSchemeFields& fields, const std::vector<std::string>& takenNames);
// The fields that give this scheme back.
UserSchemeFields FieldsOf(const Scheme& scheme);

// "1.5 GB" -> 1500000000; nullopt when the text is no size (or too big for 64 bits).
std::optional<uint64_t> ParseSize(const std::string& text);
// The shortest text ParseSize reads back as the same size; "" for 0.
std::string FormatSize(uint64_t bytes);

// The words of a tab-terminated list, as they stand ("\\" of "every share" included).
std::vector<std::string> ListWords(const std::string& list);

// Video, Audio, Books and Disc Images: what the free slots hold until the user saves schemes.
std::vector<Scheme> DefaultUserSchemes();

// The stored schemes (at most kMaxUserSchemes, entries that are not valid schemes skipped), or
// the defaults when none were ever stored. A stored empty list stays empty.
std::vector<Scheme> ReadUserSchemes(const SettingsStore& store);
bool WriteUserSchemes(SettingsStore& store, const std::vector<Scheme>& schemes);

}  // namespace lan::lanorama
