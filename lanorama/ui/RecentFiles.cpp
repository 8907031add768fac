#include "lanorama/ui/RecentFiles.h"

#include <QDir>
#include <QFileInfo>

#include "lanorama/engine/SafeText.h"

namespace lan::lanorama {

namespace {

// The longest path Linux takes (PATH_MAX, in bytes, with its terminating zero).
constexpr size_t kPathMaxBytes = 4096;
// How long a shown path may be before folders give way to "...".
constexpr int kShownLength = 30;
// Even a name is cut beyond this.
constexpr int kLongestShownName = 64;

std::string ValueName(int index) { return "File" + std::to_string(index + 1); }

// A stored value is taken only when it can name a file: an absolute path within the system's
// length that holds no zero byte.
bool CanBeAPath(const std::string& value) {
  return !value.empty() && value.size() < kPathMaxBytes && value.front() == '/' &&
         value.find('\0') == std::string::npos;
}

QString Shortened(const QString& path) {
  if (path.size() <= kShownLength) return path;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString name = path.mid(slash + 1);
  if (name.size() > kLongestShownName) {
    return name.left(kLongestShownName / 2) + QStringLiteral("...") + name.right(kLongestShownName / 2);
  }
  const QString lead = QStringLiteral("/...");
  QString tail = QLatin1Char('/') + name;
  if (lead.size() + tail.size() > kShownLength) return name;
  // As many of the last folders as still fit.
  for (qsizetype end = slash; end > 0;) {
    const qsizetype start = path.lastIndexOf(QLatin1Char('/'), end - 1);
    if (start <= 0) break;
    const QString longer = path.mid(start);
    if (lead.size() + longer.size() > kShownLength) break;
    tail = longer;
    end = start;
  }
  return lead + tail;
}

}  // namespace

RecentFiles::RecentFiles(SettingsStore& settings, QObject* parent) : QObject(parent), settings_(settings) {
  for (int i = 0; i < kMaxFiles; ++i) {
    const std::optional<std::string> value = settings_.ReadString(kRecentFileKey, ValueName(i));
    if (!value || !CanBeAPath(*value)) continue;
    const QString path = QString::fromStdString(*value);
    if (!files_.contains(path)) files_ << path;
  }
}

void RecentFiles::Add(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  if (!CanBeAPath(full.toStdString())) return;
  files_.removeAll(full);
  files_.prepend(full);
  while (files_.size() > kMaxFiles) files_.removeLast();
  Store();
  UpdateMenu();
}

void RecentFiles::Remove(const QString& path) {
  if (files_.removeAll(path) == 0 && files_.removeAll(QFileInfo(path).absoluteFilePath()) == 0) return;
  Store();
  UpdateMenu();
}

void RecentFiles::Store() {
  // Stored at each change, so a program that ends abruptly keeps its list too. Slots past the
  // end are emptied: the store has no way to take a value away.
  settings_.CreateKey(kRecentFileKey);
  for (int i = 0; i < kMaxFiles; ++i) {
    settings_.WriteString(kRecentFileKey, ValueName(i), i < files_.size() ? files_[i].toStdString() : std::string());
  }
}

QString RecentFiles::MenuText(int index, const QString& path) {
  const QFileInfo info(path);
  // A file of the current folder goes by its name alone.
  QString shown = info.absolutePath() == QDir::currentPath() ? info.fileName() : Shortened(path);
  shown = QString::fromStdString(OneLineText(shown.toStdString()));
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

void RecentFiles::ShowInMenu(QMenu* menu, QAction* before) {
  menu_ = menu;
  before_ = before;
  UpdateMenu();
}

void RecentFiles::UpdateMenu() {
  if (menu_ == nullptr) return;
  for (QAction* entry : entries_) {
    menu_->removeAction(entry);
    entry->deleteLater();
  }
  entries_.clear();
  auto add = [this](const QString& text, int command) {
    auto* entry = new QAction(text, menu_);
    entry->setObjectName(QString::number(command));
    menu_->insertAction(before_, entry);
    entries_.push_back(entry);
    return entry;
  };
  if (files_.isEmpty()) {
    add(QStringLiteral("Recent File"), kFirstCommand)->setEnabled(false);
    return;
  }
  for (int i = 0; i < files_.size(); ++i) {
    QAction* entry = add(MenuText(i, files_[i]), kFirstCommand + i);
    entry->setToolTip(files_[i]);
    const QString path = files_[i];
    connect(entry, &QAction::triggered, this, [this, path] { emit chosen(path); });
  }
}

}  // namespace lan::lanorama
