#include "lanorama/engine/UserSchemes.h"

#include <algorithm>
#include <string_view>

#include "common/text/Text.h"
#include "lanorama/engine/Columns.h"

namespace lan::lanorama {
namespace {

// Entries looked at in a stored list; a Count edited to billions reads no further.
constexpr uint32_t kMaxStoredEntries = 99;
const std::string kEveryShare = "\\\t";

std::string EntryKey(uint32_t index) { return std::string(kSchemesKey) + "\\" + std::to_string(index); }

// UTF-16 units, as the window counts a name it keeps (a character beyond U+FFFF counts two).
size_t Utf16Length(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

size_t CharacterCount(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Tabs, line breaks, other controls, invisible format characters, broken UTF-8: what a name or
// word shown in a list must not hold.
bool PlainText(std::string_view text) { return OneLineText(text) == text; }

std::string Quoted(std::string_view text) { return "\"" + OneLineText(text) + "\""; }

std::vector<std::string> SplitFieldWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string TabTerminated(const std::vector<std::string>& words) {
  std::string list;
  for (const std::string& w : words) list += w + '\t';
  return list;
}

std::string JoinBlanks(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

ParsedScheme Refuse(SchemeField field, std::string message) { return {std::nullopt, {field, std::move(message)}}; }

struct Unit {
  const char* name;
  uint64_t bytes;
};
constexpr Unit kUnits[] = {
    {"tb", 1'000'000'000'000}, {"gb", 1'000'000'000}, {"mb", 1'000'000}, {"kb", 1'000},
    {"tib", 1ull << 40},       {"gib", 1ull << 30},   {"mib", 1ull << 20}, {"kib", 1ull << 10},
    {"t", 1'000'000'000'000},  {"g", 1'000'000'000},  {"m", 1'000'000},    {"k", 1'000},
    {"b", 1},
};

}  // namespace

std::optional<uint64_t> ParseSize(const std::string& text) {
  std::string_view s = Trim(text);
  if (s.empty()) return 0;
  unsigned __int128 whole = 0, fraction = 0, scale = 1;
  size_t i = 0;
  size_t digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
    whole = whole * 10 + static_cast<unsigned>(s[i] - '0');
    if (whole > UINT64_MAX) return std::nullopt;
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
      if (scale < 1'000'000'000'000'000'000ull) {  // finer than a byte of a terabyte says nothing
        fraction = fraction * 10 + static_cast<unsigned>(s[i] - '0');
        scale *= 10;
      }
    }
  }
  if (digits == 0) return std::nullopt;
  std::string unit(Trim(s.substr(i)));
  for (char& c : unit) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  uint64_t multiplier = unit.empty() ? 1 : 0;
  for (const Unit& u : kUnits) {
    if (unit == u.name) multiplier = u.bytes;
  }
  if (multiplier == 0) return std::nullopt;
  const unsigned __int128 bytes = whole * multiplier + fraction * multiplier / scale;
  if (bytes > UINT64_MAX) return std::nullopt;
  return static_cast<uint64_t>(bytes);
}

std::string FormatSize(uint64_t bytes) {
  if (bytes == 0) return {};
  for (const Unit& u : kUnits) {
    const std::string_view name(u.name);
    if (name.size() < 2 || bytes % u.bytes != 0) continue;  // the two- and three-letter names only
    std::string shown(name);
    for (char& c : shown) c = c == 'i' ? 'i' : static_cast<char>(c - 'a' + 'A');
    return std::to_string(bytes / u.bytes) + " " + shown;
  }
  return std::to_string(bytes);
}

std::vector<std::string> ListWords(const std::string& list) {
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t tab = list.find('\t'); tab != std::string::npos; tab = list.find('\t', start)) {
    words.push_back(list.substr(start, tab - start));
    start = tab + 1;
  }
  return words;
}

ParsedScheme ParseUserScheme(const UserSchemeFields& fields, const std::vector<std::string>& takenNames) {
  Scheme s;
  s.listKind = LIST_FILES;
  s.flags = SCHEME_SHARE_KEYWORDS | SCHEME_EXTENSIONS;

  s.name = std::string(Trim(fields.name));
  if (s.name.empty()) return Refuse(SchemeField::Name, "Type a name for the scheme.");
  if (!PlainText(s.name)) {
    return Refuse(SchemeField::Name, "A scheme name cannot hold tabs, line breaks or other control or invisible characters.");
  }
  if (Utf16Length(s.name) > kMaxSchemeName) {
    return Refuse(SchemeField::Name, "A scheme name has at most " + std::to_string(kMaxSchemeName) + " characters.");
  }
  const std::string folded = ToLowerUtf8(s.name);
  for (const std::string& taken : takenNames) {
    if (ToLowerUtf8(taken) == folded) {
      return Refuse(SchemeField::Name, "There is already a scheme named " + Quoted(taken) + ": choose another name.");
    }
  }

  std::vector<std::string> keywords = SplitFieldWords(fields.shareKeywords);
  for (const std::string& w : keywords) {
    if (!PlainText(w)) {
      return Refuse(SchemeField::ShareKeywords, Quoted(w) + " cannot be a keyword: it holds a control or invisible character.");
    }
  }
  // Without keywords every share is walked, as the single backslash of "All Sharing" does it.
  s.shareKeywords = keywords.empty() ? kEveryShare : TabTerminated(keywords);
  if (CharacterCount(s.shareKeywords) > kMaxSchemeList) {
    return Refuse(SchemeField::ShareKeywords,
                  "The share keywords are too long: at most " + std::to_string(kMaxSchemeList) + " characters together.");
  }

  std::vector<std::string> extensions;
  std::vector<std::string> seen;
  for (std::string w : SplitFieldWords(fields.extensions)) {
    const std::string typed = w;
    if (w.rfind("*.", 0) == 0) w.erase(0, 2);
    else if (w.rfind('.', 0) == 0) w.erase(0, 1);
    if (w.empty()) return Refuse(SchemeField::Extensions, Quoted(typed) + " names no extension.");
    if (w.find('.') != std::string::npos) {
      return Refuse(SchemeField::Extensions,
                    Quoted(typed) + " cannot match: a file's extension is what follows the last dot of its name.");
    }
    if (!PlainText(w) || w.find_first_of("/\\*?") != std::string::npos) {
      return Refuse(SchemeField::Extensions, Quoted(typed) + " is not an extension.");
    }
    const std::string lower = ToLowerUtf8(w);
    bool again = false;
    for (const std::string& e : seen) again = again || e == lower;
    if (again) continue;
    seen.push_back(lower);
    extensions.push_back(w);
  }
  if (extensions.empty()) {
    return Refuse(SchemeField::Extensions, "Name at least one extension (such as mkv or mp3): the scheme finds files by it.");
  }
  s.extensions = TabTerminated(extensions);
  if (CharacterCount(s.extensions) > kMaxSchemeList) {
    return Refuse(SchemeField::Extensions,
                  "The extensions are too long: at most " + std::to_string(kMaxSchemeList) + " characters together.");
  }

  const auto sizeRefusal = [](SchemeField field, const std::string& text) {
    return Refuse(field, Quoted(Trim(text)) + " is not a size: type bytes, or a number with KB, MB, GB or TB.");
  };
  const std::optional<uint64_t> minSize = ParseSize(fields.minSize);
  if (!minSize) return sizeRefusal(SchemeField::MinSize, fields.minSize);
  const std::optional<uint64_t> maxSize = ParseSize(fields.maxSize);
  if (!maxSize) return sizeRefusal(SchemeField::MaxSize, fields.maxSize);
  if (*minSize > 0 && *maxSize > 0 && *minSize >= *maxSize) {
    return Refuse(SchemeField::MaxSize, "No file is larger than " + FormatSize(*minSize) + " and smaller than " +
                                            FormatSize(*maxSize) + ": make the second size the bigger one.");
  }
  s.minSize = *minSize;
  s.maxSize = *maxSize;
  if (s.minSize > 0) s.flags |= SCHEME_MIN_SIZE;
  if (s.maxSize > 0) s.flags |= SCHEME_MAX_SIZE;

  if (fields.sortColumn < 0 || fields.sortColumn >= static_cast<int>(ColumnSetFor(LIST_FILES).size())) {
    return Refuse(SchemeField::SortColumn, "The list has no column " + std::to_string(fields.sortColumn) + ".");
  }
  s.defaultSortColumn = fields.sortColumn;
  return {std::move(s), {}};
}

UserSchemeFields FieldsOf(const Scheme& s) {
  UserSchemeFields f;
  f.name = s.name;
  f.shareKeywords = s.shareKeywords == kEveryShare ? "" : JoinBlanks(ListWords(s.shareKeywords));
  f.extensions = JoinBlanks(ListWords(s.extensions));
  f.minSize = FormatSize((s.flags & SCHEME_MIN_SIZE) ? s.minSize : 0);
  f.maxSize = FormatSize((s.flags & SCHEME_MAX_SIZE) ? s.maxSize : 0);
  f.sortColumn = s.defaultSortColumn;
  return f;
}

std::vector<Scheme> DefaultUserSchemes() {
  const struct {
    const char* name;
    const char* extensions;
    const char* minSize;
    int sortColumn;
  } defaults[] = {
      // ".ts" is also a TypeScript source: a floor of 1 MB keeps those (and thumbnails) out.
      {"Video", "mkv mp4 m4v avi webm mov ts wmv", "1 MB", 0},
      {"Audio", "flac mp3 m4a opus ogg wav ape", "", 1},  // by Last Folder, the album, as Music
      {"Books", "epub fb2 pdf djvu mobi", "", 0},
      {"Disc Images", "iso img mdf nrg", "", 0},
  };
  std::vector<Scheme> schemes;
  for (const auto& d : defaults) {
    schemes.push_back(*ParseUserScheme({d.name, "", d.extensions, d.minSize, "", d.sortColumn}, {}).scheme);
  }
  return schemes;
}

std::vector<Scheme> ReadUserSchemes(const SettingsStore& store) {
  const std::optional<uint32_t> count = store.ReadDword(kSchemesKey, "Count");
  if (!count) return DefaultUserSchemes();
  std::vector<std::string> taken;
  for (const auto& builtIn : BuildDefaultSchemes()) {
    if (builtIn) taken.push_back(builtIn->name);
  }
  std::vector<Scheme> schemes;
  for (uint32_t i = 1; i <= std::min(*count, kMaxStoredEntries) && schemes.size() < static_cast<size_t>(kMaxUserSchemes); ++i) {
    const std::string key = EntryKey(i);
    const std::optional<std::string> name = store.ReadString(key, "Name");
    if (!name) continue;
    UserSchemeFields fields;
    fields.name = *name;
    fields.shareKeywords = store.ReadString(key, "ShareKeywords").value_or("");
    fields.extensions = store.ReadString(key, "Extensions").value_or("");
    fields.minSize = store.ReadString(key, "MinSize").value_or("");
    fields.maxSize = store.ReadString(key, "MaxSize").value_or("");
    const std::optional<uint32_t> column = store.ReadDword(key, "SortColumn");
    if (!column && store.ReadString(key, "SortColumn")) continue;  // there, but no number
    fields.sortColumn = column.value_or(0) > 100 ? -1 : static_cast<int>(column.value_or(0));
    ParsedScheme parsed = ParseUserScheme(fields, taken);
    if (!parsed.scheme) continue;
    taken.push_back(parsed.scheme->name);
    schemes.push_back(std::move(*parsed.scheme));
  }
  return schemes;
}

bool WriteUserSchemes(SettingsStore& store, const std::vector<Scheme>& schemes) {
  const uint32_t before = std::min(store.ReadDword(kSchemesKey, "Count").value_or(0), kMaxStoredEntries);
  bool ok = store.CreateKey(kSchemesKey);
  uint32_t index = 0;
  for (const Scheme& s : schemes) {
    const std::string key = EntryKey(++index);
    ok = ok && store.CreateKey(key) && store.WriteString(key, "Name", s.name) &&
         store.WriteString(key, "ShareKeywords", s.shareKeywords == kEveryShare ? "" : s.shareKeywords) &&
         store.WriteString(key, "Extensions", s.extensions) &&
         store.WriteString(key, "MinSize", std::to_string((s.flags & SCHEME_MIN_SIZE) ? s.minSize : 0)) &&
         store.WriteString(key, "MaxSize", std::to_string((s.flags & SCHEME_MAX_SIZE) ? s.maxSize : 0)) &&
         store.WriteDword(key, "SortColumn", static_cast<uint32_t>(s.defaultSortColumn));
  }
  // Entries behind the new end are left without a name: a Count raised by hand finds nothing.
  for (uint32_t i = index + 1; ok && i <= before; ++i) {
    if (store.ReadString(EntryKey(i), "Name")) ok = store.WriteString(EntryKey(i), "Name", "");
  }
  // The count last, so that it never takes in an entry that was not written whole.
  return ok && store.WriteDword(kSchemesKey, "Count", index);
}

}  // namespace lan::lanorama
