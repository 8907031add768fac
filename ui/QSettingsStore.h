#pragma once
// The settings store on QSettings: on Linux an INI file under the user's configuration folder
// ($XDG_CONFIG_HOME/<organisation>/<application>.conf), the registry's key paths as groups
// ("Software\QV\Lanorama\Settings" -> "Software/QV/Lanorama/Settings") and its value names as
// keys. Safe to use from any thread.

#include <QSettings>
#include <QString>
#include <memory>
#include <mutex>

#include "common/settings/SettingsStore.h"

namespace lan::ui {

class QSettingsStore final : public SettingsStore {
 public:
  // The user's store of that organisation and application.
  QSettingsStore(const QString& organisation, const QString& application);
  // A store in that INI file.
  explicit QSettingsStore(const QString& iniFile);

  QString fileName() const;
  // Writes what is pending to the file.
  void Sync();

  bool CreateKey(const std::string& keyPath) override;
  std::optional<uint32_t> ReadDword(const std::string& keyPath,
                                    const std::string& name) const override;
  std::optional<std::string> ReadString(const std::string& keyPath,
                                        const std::string& name) const override;
  std::optional<std::vector<uint8_t>> ReadBytes(const std::string& keyPath,
                                                const std::string& name) const override;
  bool WriteDword(const std::string& keyPath, const std::string& name, uint32_t value) override;
  bool WriteString(const std::string& keyPath, const std::string& name,
                   const std::string& value) override;
  bool WriteBytes(const std::string& keyPath, const std::string& name,
                  const std::vector<uint8_t>& value) override;

 private:
  static QString Key(const std::string& keyPath, const std::string& name);
  std::optional<QVariant> Value(const std::string& keyPath, const std::string& name) const;
  bool Write(const std::string& keyPath, const std::string& name, const QVariant& value);

  mutable std::mutex mutex_;
  std::unique_ptr<QSettings> settings_;
};

}  // namespace lan::ui
