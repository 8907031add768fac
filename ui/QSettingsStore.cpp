#include "ui/QSettingsStore.h"

namespace lan::ui {

namespace {

// Marks a key that exists without values yet, as an empty registry key does.
const QString kKeyMark = QStringLiteral(".key");

QString GroupOf(const std::string& keyPath) {
  QString group = QString::fromStdString(keyPath);
  group.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringList parts = group.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return parts.join(QLatin1Char('/'));
}

}  // namespace

QSettingsStore::QSettingsStore(const QString& organisation, const QString& application)
    // Native: an INI file under $XDG_CONFIG_HOME on Linux, the registry on Windows.
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            organisation, application)) {}

QSettingsStore::QSettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

QString QSettingsStore::fileName() const {
  std::lock_guard lock(mutex_);
  return settings_->fileName();
}

void QSettingsStore::Sync() {
  std::lock_guard lock(mutex_);
  settings_->sync();
}

QString QSettingsStore::Key(const std::string& keyPath, const std::string& name) {
  const QString group = GroupOf(keyPath);
  const QString value = QString::fromStdString(name);
  return group.isEmpty() ? value : group + QLatin1Char('/') + value;
}

bool QSettingsStore::CreateKey(const std::string& keyPath) {
  std::lock_guard lock(mutex_);
  const QString group = GroupOf(keyPath);
  if (group.isEmpty() || !settings_->isWritable()) return false;
  settings_->beginGroup(group);
  const bool empty = settings_->childKeys().isEmpty() && settings_->childGroups().isEmpty();
  settings_->endGroup();
  if (empty) settings_->setValue(group + QLatin1Char('/') + kKeyMark, true);
  return settings_->status() == QSettings::NoError;
}

std::optional<QVariant> QSettingsStore::Value(const std::string& keyPath,
                                              const std::string& name) const {
  std::lock_guard lock(mutex_);
  const QVariant v = settings_->value(Key(keyPath, name));
  if (!v.isValid()) return std::nullopt;
  return v;
}

bool QSettingsStore::Write(const std::string& keyPath, const std::string& name,
                           const QVariant& value) {
  std::lock_guard lock(mutex_);
  if (!settings_->isWritable()) return false;
  settings_->setValue(Key(keyPath, name), value);
  settings_->remove(GroupOf(keyPath) + QLatin1Char('/') + kKeyMark);
  return settings_->status() == QSettings::NoError;
}

std::optional<uint32_t> QSettingsStore::ReadDword(const std::string& keyPath,
                                                  const std::string& name) const {
  const std::optional<QVariant> v = Value(keyPath, name);
  // An INI file keeps numbers as text: a value counts as a number only when all of it is one.
  if (!v || v->typeId() == QMetaType::QByteArray) return std::nullopt;
  bool ok = false;
  const uint value = v->toString().toUInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

std::optional<std::string> QSettingsStore::ReadString(const std::string& keyPath,
                                                      const std::string& name) const {
  const std::optional<QVariant> v = Value(keyPath, name);
  if (!v || v->typeId() == QMetaType::QByteArray) return std::nullopt;
  // A value edited by hand with an unquoted comma reads back as a list.
  if (v->typeId() == QMetaType::QStringList) return v->toStringList().join(QLatin1Char(',')).toStdString();
  return v->toString().toStdString();
}

std::optional<std::vector<uint8_t>> QSettingsStore::ReadBytes(const std::string& keyPath,
                                                              const std::string& name) const {
  const std::optional<QVariant> v = Value(keyPath, name);
  if (!v || v->typeId() != QMetaType::QByteArray) return std::nullopt;
  const QByteArray bytes = v->toByteArray();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool QSettingsStore::WriteDword(const std::string& keyPath, const std::string& name,
                                uint32_t value) {
  return Write(keyPath, name, QVariant::fromValue(value));
}

bool QSettingsStore::WriteString(const std::string& keyPath, const std::string& name,
                                 const std::string& value) {
  return Write(keyPath, name, QString::fromStdString(value));
}

bool QSettingsStore::WriteBytes(const std::string& keyPath, const std::string& name,
                                const std::vector<uint8_t>& value) {
  return Write(keyPath, name,
               QByteArray(reinterpret_cast<const char*>(value.data()),
                          static_cast<qsizetype>(value.size())));
}

}  // namespace lan::ui
