#pragma once
// The window's settings file read without Qt, for the console front ends: the INI form that
// QSettings writes on Linux ([section] lines, "key\path\name=value", its quoting and backslash
// escapes, %XX in names). Read only: every write fails. Values that are not text (byte blocks,
// other variants) read as missing; a hand-edited list with unquoted commas reads back joined
// with commas, as the window reads it.

#include <map>
#include <string>

#include "common/settings/SettingsStore.h"

namespace lan {

class IniSettingsFile final : public SettingsStore {
 public:
  // A missing or unreadable file is an empty store.
  static IniSettingsFile Load(const std::string& path);
  static IniSettingsFile Parse(const std::string& text);

  bool CreateKey(const std::string&) override { return false; }
  std::optional<uint32_t> ReadDword(const std::string& keyPath,
                                    const std::string& name) const override;
  std::optional<std::string> ReadString(const std::string& keyPath,
                                        const std::string& name) const override;
  std::optional<std::vector<uint8_t>> ReadBytes(const std::string&,
                                                const std::string&) const override {
    return std::nullopt;
  }
  bool WriteDword(const std::string&, const std::string&, uint32_t) override { return false; }
  bool WriteString(const std::string&, const std::string&, const std::string&) override {
    return false;
  }
  bool WriteBytes(const std::string&, const std::string&, const std::vector<uint8_t>&) override {
    return false;
  }

 private:
  // Values by "Key/Path/Name", as they stand in the file (unescaped).
  std::map<std::string, std::string> values_;
};

// $XDG_CONFIG_HOME (when absolute, else ~/.config)/<organisation>/<application>.conf: where the
// window's QSettings keeps its file.
std::string UserSettingsFilePath(const std::string& organisation, const std::string& application);

}  // namespace lan
