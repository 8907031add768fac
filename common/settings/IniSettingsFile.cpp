#include "common/settings/IniSettingsFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace lan {
namespace {

// A settings file is a few kilobytes; anything far bigger is not one of ours.
constexpr std::streamsize kMaxFileBytes = 4 << 20;

// "A\B/C" and "A/B\\C/" are one key path.
std::string NormalPath(std::string_view path) {
  std::string out;
  std::string part;
  auto flush = [&] {
    if (part.empty()) return;
    if (!out.empty()) out += '/';
    out += part;
    part.clear();
  };
  for (char c : path) {
    if (c == '/' || c == '\\') flush();
    else part += c;
  }
  flush();
  return out;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;  // half a pair says nothing
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A key or section name: '\' separates keys, %XX and %UXXXX stand for other characters.
std::string UnescapeKey(std::string_view key) {
  std::string out;
  for (size_t i = 0; i < key.size();) {
    const char c = key[i];
    if (c == '\\') {
      out += '/';
      ++i;
      continue;
    }
    if (c == '%' && i + 1 < key.size()) {
      const bool wide = key[i + 1] == 'U';
      const size_t first = i + (wide ? 2 : 1);
      const size_t digits = wide ? 4 : 2;
      uint32_t code = 0;
      bool ok = first + digits <= key.size();
      for (size_t d = 0; ok && d < digits; ++d) {
        const int v = HexValue(key[first + d]);
        ok = v >= 0;
        code = code * 16 + static_cast<uint32_t>(v < 0 ? 0 : v);
      }
      if (ok) {
        AppendUtf8(out, code);
        i = first + digits;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

void ChopTrailingBlanks(std::string& s, size_t limit) {
  while (s.size() > limit && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

// A value: quotes keep blanks, commas and semicolons; backslash escapes as in C (\xHH.. and
// octal for any character); unquoted commas separate the items of a list, given back joined
// with commas; blanks around unquoted items are dropped.
std::string UnescapeValue(std::string_view v) {
  std::string out;
  size_t i = 0;
  bool inQuotes = false;
  bool quotedItem = false;
  size_t chopLimit = 0;
  auto skipBlanks = [&] {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  };
  skipBlanks();
  chopLimit = out.size();
  while (i < v.size()) {
    const char c = v[i];
    if (c == '\\') {
      if (++i >= v.size()) break;
      const char e = v[i++];
      switch (e) {
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case '"': case '?': case '\'': case '\\': out += e; break;
        case 'x': {
          if (i >= v.size() || HexValue(v[i]) < 0) break;
          uint32_t code = 0;
          while (i < v.size() && HexValue(v[i]) >= 0) code = ((code << 4) | HexValue(v[i++])) & 0xFFFF;
          AppendUtf8(out, code);
          break;
        }
        case '\n':
        case '\r':
          // A continued line.
          if (i < v.size() && (v[i] == '\n' || v[i] == '\r') && v[i] != e) ++i;
          break;
        default:
          if (e >= '0' && e <= '7') {
            uint32_t code = static_cast<uint32_t>(e - '0');
            while (i < v.size() && v[i] >= '0' && v[i] <= '7') code = ((code << 3) | (v[i++] - '0')) & 0xFFFF;
            AppendUtf8(out, code);
          }
          break;  // an unknown escape drops the character
      }
      chopLimit = out.size();
    } else if (c == '"') {
      ++i;
      quotedItem = true;
      inQuotes = !inQuotes;
      if (!inQuotes) {
        skipBlanks();
        chopLimit = out.size();
      }
    } else if (c == ',' && !inQuotes) {
      if (!quotedItem) ChopTrailingBlanks(out, chopLimit);
      out += ',';
      quotedItem = false;
      ++i;
      skipBlanks();
      chopLimit = out.size();
    } else {
      out += c;
      ++i;
    }
  }
  if (!quotedItem) ChopTrailingBlanks(out, chopLimit);
  return out;
}

// Where the logical line that starts at or after `pos` begins and ends, and its first
// unquoted '='. A backslash takes the next character with it (a line break too); a quoted
// part may run over lines; a ';' outside quotes starts a comment.
struct Line {
  size_t start = 0, end = 0, equals = std::string_view::npos;
};

bool NextLine(std::string_view data, size_t& pos, Line& line) {
  for (;;) {
    while (pos < data.size() && (data[pos] == ' ' || data[pos] == '\t' || data[pos] == '\n' || data[pos] == '\r')) ++pos;
    if (pos >= data.size()) return false;
    if (data[pos] != ';') break;
    while (pos < data.size() && data[pos] != '\n' && data[pos] != '\r') ++pos;
  }
  line = Line{pos, pos, std::string_view::npos};
  bool inQuotes = false;
  size_t i = pos;
  while (i < data.size()) {
    const char c = data[i];
    if ((c == '\n' || c == '\r') && !inQuotes) break;
    if (c == ';' && !inQuotes) break;
    if (c == '=' && !inQuotes && line.equals == std::string_view::npos) line.equals = i;
    if (c == '"') inQuotes = !inQuotes;
    if (c == '\\' && i + 1 < data.size()) {
      ++i;
      if (i + 1 < data.size() && ((data[i] == '\n' && data[i + 1] == '\r') || (data[i] == '\r' && data[i + 1] == '\n'))) ++i;
    }
    ++i;
  }
  line.end = i;
  // The rest of a line after ';' is a comment.
  while (i < data.size() && data[i] != '\n' && data[i] != '\r') ++i;
  pos = i;
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

IniSettingsFile IniSettingsFile::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text;
  char chunk[16384];
  while (in && static_cast<std::streamsize>(text.size()) < kMaxFileBytes) {
    in.read(chunk, sizeof chunk);
    text.append(chunk, static_cast<size_t>(in.gcount()));
  }
  return Parse(text);
}

IniSettingsFile IniSettingsFile::Parse(const std::string& text) {
  IniSettingsFile file;
  std::string_view data(text);
  if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
  std::string section;  // "" for [General]
  size_t pos = 0;
  Line line;
  while (NextLine(data, pos, line)) {
    const std::string_view body = data.substr(line.start, line.end - line.start);
    if (body.front() == '[') {
      const size_t close = body.find(']');
      const std::string_view name = Trimmed(body.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      if (EqualsNoCase(name, "general")) section.clear();
      else if (EqualsNoCase(name, "%general")) section = std::string(name.substr(1));
      else section = UnescapeKey(name);
      continue;
    }
    if (line.equals == std::string_view::npos) continue;  // neither a section nor a value
    const std::string_view key = Trimmed(data.substr(line.start, line.equals - line.start));
    const std::string path = NormalPath(section + '/' + UnescapeKey(key));
    if (path.empty()) continue;
    file.values_[path] = UnescapeValue(data.substr(line.equals + 1, line.end - line.equals - 1));
  }
  return file;
}

std::optional<std::string> IniSettingsFile::ReadString(const std::string& keyPath,
                                                       const std::string& name) const {
  const auto it = values_.find(NormalPath(keyPath + '/' + name));
  if (it == values_.end()) return std::nullopt;
  const std::string& v = it->second;
  // QSettings marks its other types as "@Type(...)" and a text that starts with '@' as "@@".
  if (v.size() > 1 && v[0] == '@' && v[1] == '@') return v.substr(1);
  if (v.size() > 3 && v[0] == '@' && v.back() == ')') {
    for (std::string_view type : {"@ByteArray(", "@String(", "@Variant(", "@DateTime(", "@Rect(", "@Size(",
                                  "@Point(", "@Invalid("}) {
      if (std::string_view(v).substr(0, type.size()) == type) return std::nullopt;
    }
  }
  return v;
}

std::optional<uint32_t> IniSettingsFile::ReadDword(const std::string& keyPath,
                                                   const std::string& name) const {
  const std::optional<std::string> text = ReadString(keyPath, name);
  if (!text) return std::nullopt;
  const std::string_view digits = Trimmed(*text);
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::string UserSettingsFilePath(const std::string& organisation, const std::string& application) {
  std::string folder;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    folder = xdg;  // a relative one is to be ignored
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw != nullptr ? pw->pw_dir : "/";
    }
    folder = std::string(home) + "/.config";
  }
  return folder + "/" + organisation + "/" + application + ".conf";
}

}  // namespace lan
