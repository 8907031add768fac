#include "common/launch/DesktopEntry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/launch/Launch.h"

namespace lan {

namespace {

constexpr std::uintmax_t kMostEntryBytes = 1 << 20;  // no real entry comes near it

std::string Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The escapes of the format's string values: \s \n \t \r \\. Any other backslash stays, so that
// an Exec line's own quoting escapes (\" \` \$) reach ExpandExec.
std::string UnescapeValue(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    const char next = v[++i];
    switch (next) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += next; break;
    }
  }
  return out;
}

// "a;b;c;" -> a, b, c (an escaped "\;" stays in its item).
std::vector<std::string> SplitList(std::string_view v) {
  std::vector<std::string> items;
  std::string item;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == ';') {
      item += ';';
      ++i;
    } else if (v[i] == ';') {
      if (!Trim(item).empty()) items.push_back(Trim(item));
      item.clear();
    } else {
      item += v[i];
    }
  }
  if (!Trim(item).empty()) items.push_back(Trim(item));
  return items;
}

// The keys a localised value is looked up under, best first: "de_DE@euro", "de_DE", "de@euro", "de".
std::vector<std::string> LocaleKeys(const std::string& locale) {
  std::string lang = locale, country, modifier;
  if (size_t at = lang.find('@'); at != std::string::npos) {
    modifier = lang.substr(at + 1);
    lang.erase(at);
  }
  if (size_t dot = lang.find('.'); dot != std::string::npos) lang.erase(dot);
  if (size_t bar = lang.find('_'); bar != std::string::npos) {
    country = lang.substr(bar + 1);
    lang.erase(bar);
  }
  std::vector<std::string> keys;
  if (lang.empty() || lang == "C" || lang == "POSIX") return keys;
  if (!country.empty() && !modifier.empty()) keys.push_back(lang + "_" + country + "@" + modifier);
  if (!country.empty()) keys.push_back(lang + "_" + country);
  if (!modifier.empty()) keys.push_back(lang + "@" + modifier);
  keys.push_back(lang);
  return keys;
}

// One piece of an Exec argument: literal text, or a field code still to be filled in.
struct Piece {
  std::string text;
  char code = 0;  // 'f', 'F', 'u', 'U'
};

}  // namespace

std::optional<DesktopApplication> ParseDesktopEntry(const std::string& text, const std::string& locale) {
  std::map<std::string, std::string> values;  // key (with [locale]) -> raw value
  std::istringstream lines(text);
  std::string line;
  bool inMainGroup = false;
  bool seenGroup = false;
  while (std::getline(lines, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (t[0] == '[') {
      // The main group comes first; whatever follows it (actions) is not ours.
      if (seenGroup) break;
      seenGroup = true;
      inMainGroup = t == "[Desktop Entry]";
      if (!inMainGroup) return std::nullopt;
      continue;
    }
    if (!inMainGroup) continue;
    const size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    values.emplace(Trim(std::string_view(t).substr(0, eq)), Trim(std::string_view(t).substr(eq + 1)));
  }
  auto value = [&](const std::string& key) -> std::optional<std::string> {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return UnescapeValue(it->second);
  };
  auto isTrue = [&](const std::string& key) { return value(key).value_or("") == "true"; };

  if (value("Type").value_or("") != "Application") return std::nullopt;
  if (isTrue("Hidden") || isTrue("NoDisplay") || isTrue("Terminal")) return std::nullopt;
  DesktopApplication app;
  app.exec = value("Exec").value_or("");
  if (app.exec.empty()) return std::nullopt;
  if (const auto tryExec = value("TryExec"); tryExec && FindProgramOnPath(*tryExec).empty()) {
    return std::nullopt;
  }
  for (const std::string& key : LocaleKeys(locale)) {
    if (auto name = value("Name[" + key + "]")) {
      app.name = *name;
      break;
    }
  }
  if (app.name.empty()) app.name = value("Name").value_or("");
  if (app.name.empty()) return std::nullopt;
  app.icon = value("Icon").value_or("");
  for (const std::string& type : SplitList(values["MimeType"])) app.mimeTypes.push_back(Lower(type));
  return app;
}

std::optional<std::vector<std::string>> ExpandExec(const std::string& exec,
                                                   const std::vector<std::string>& targets) {
  // Split into arguments made of pieces first, fill in the targets after: a target's text is
  // never read as quoting or as a field code.
  struct Argument {
    std::vector<Piece> pieces;
    bool quoted = false;  // "" is an argument of its own, even empty
  };
  std::vector<Argument> arguments;
  std::optional<Argument> current;
  auto text = [&](char c) {
    if (!current) current.emplace();
    if (current->pieces.empty() || current->pieces.back().code != 0) current->pieces.emplace_back();
    current->pieces.back().text += c;
  };
  bool inQuotes = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (inQuotes) {
      if (c == '"') {
        inQuotes = false;
      } else if (c == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
        text(exec[++i]);
      } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
        text('%');
        ++i;
      } else {
        text(c);
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (current) arguments.push_back(std::move(*current));
      current.reset();
    } else if (c == '"') {
      inQuotes = true;
      if (!current) current.emplace();
      current->quoted = true;
    } else if (c == '\\' && i + 1 < exec.size()) {
      text(exec[++i]);
    } else if (c == '%') {
      if (i + 1 == exec.size()) break;  // a lone percent sign at the end: nothing
      const char code = exec[++i];
      if (code == '%') {
        text('%');
      } else if (std::string_view("fFuU").find(code) != std::string_view::npos) {
        if (!current) current.emplace();
        current->pieces.push_back({{}, code});
      }
      // Any other code (%i %c %k and the deprecated ones) is dropped.
    } else {
      text(c);
    }
  }
  if (inQuotes) return std::nullopt;
  if (current) arguments.push_back(std::move(*current));

  std::vector<std::string> out;
  for (const Argument& a : arguments) {
    if (a.pieces.size() == 1 && (a.pieces[0].code == 'F' || a.pieces[0].code == 'U')) {
      if (out.empty()) return std::nullopt;
      for (const std::string& t : targets) out.push_back(t);
      continue;
    }
    std::string argument;
    bool missing = false;
    for (const Piece& p : a.pieces) {
      if (p.code != 0 && out.empty()) return std::nullopt;  // the program itself must be named
      if (p.code == 0) {
        argument += p.text;
      } else if (targets.empty()) {
        missing = true;
      } else {
        argument += targets.front();
      }
    }
    if (missing) continue;  // nothing to fill in: the argument goes
    if (argument.empty() && !a.quoted) continue;  // only dropped codes were in it
    out.push_back(std::move(argument));
  }
  if (out.empty() || out.front().empty()) return std::nullopt;
  return out;
}

std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders;
  const char* home = std::getenv("XDG_DATA_HOME");
  if (home != nullptr && *home == '/') {
    folders.push_back(std::string(home) + "/applications");
  } else if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
    folders.push_back(std::string(h) + "/.local/share/applications");
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') {  // relative entries are ignored, as the rules say
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      folders.push_back(folder + "/applications");
    }
    start = end + 1;
  }
  return folders;
}

std::string MessagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') return v;
  }
  return "C";
}

std::vector<DesktopApplication> ApplicationsFor(const std::vector<std::string>& mimeTypes,
                                                const std::vector<std::string>& folders,
                                                const std::string& locale) {
  namespace fs = std::filesystem;
  std::set<std::string> wanted;
  for (const std::string& t : mimeTypes) wanted.insert(Lower(t));
  std::set<std::string> seenIds;
  std::vector<DesktopApplication> found;
  for (const std::string& folder : folders) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path& path = it->path();
      if (path.extension() != ".desktop") continue;
      std::error_code fileError;
      if (!it->is_regular_file(fileError) || it->file_size(fileError) > kMostEntryBytes || fileError) continue;
      // The id: the path below the folder with "/" made "-" ("kde4/app.desktop" -> "kde4-app.desktop").
      std::string id = path.lexically_relative(folder).generic_string();
      std::replace(id.begin(), id.end(), '/', '-');
      if (!seenIds.insert(id).second) continue;  // an earlier folder has it
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      std::optional<DesktopApplication> app = ParseDesktopEntry(text.str(), locale);
      if (!app) continue;
      const bool opens = std::any_of(app->mimeTypes.begin(), app->mimeTypes.end(),
                                     [&](const std::string& t) { return wanted.count(t) != 0; });
      if (!opens) continue;
      app->id = id;
      found.push_back(std::move(*app));
    }
  }
  std::sort(found.begin(), found.end(), [](const DesktopApplication& a, const DesktopApplication& b) {
    const std::string x = Lower(a.name), y = Lower(b.name);
    return x != y ? x < y : a.id < b.id;
  });
  return found;
}

int StartApplication(const DesktopApplication& application, const std::string& target) {
  const auto arguments = ExpandExec(application.exec, {target});
  if (!arguments) return EINVAL;
  const std::string program = FindProgramOnPath(arguments->front());
  if (program.empty()) return ENOENT;
  return StartProgram(program, std::vector<std::string>(arguments->begin() + 1, arguments->end()));
}

}  // namespace lan
