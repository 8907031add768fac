#pragma once
// The eight most recently opened document files: kept newest first in the settings ("Recent
// File List", values "File1" to "File8") and shown as numbered entries of the File menu.

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "common/settings/SettingsStore.h"

namespace lan::lanorama {

inline constexpr const char* kRecentFileKey = "Software\\QV\\Lanorama\\Recent File List";

class RecentFiles : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxFiles = 8;
  // The entries' command numbers, 57616 for the first.
  static constexpr int kFirstCommand = 57616;

  // Reads the list; stored values that cannot be a file's path are left out.
  explicit RecentFiles(SettingsStore& settings, QObject* parent = nullptr);

  const QStringList& files() const { return files_; }
  // Puts the file first (moving it there when listed already); the ninth drops off. Stored at once.
  void Add(const QString& path);
  void Remove(const QString& path);

  // Keeps the entries in `menu` just before `before` ("Recent File", disabled, while there are
  // none).
  void ShowInMenu(QMenu* menu, QAction* before);
  // The entry's text: "&1 " and the path, shortened to about 30 characters ("/.../films/list.lan"),
  // just the name for a file in the current folder, ampersands doubled, control characters shown.
  static QString MenuText(int index, const QString& path);

 signals:
  void chosen(const QString& path);

 private:
  void Store();
  void UpdateMenu();

  SettingsStore& settings_;
  QStringList files_;
  QPointer<QMenu> menu_;
  QPointer<QAction> before_;
  std::vector<QAction*> entries_;
};

}  // namespace lan::lanorama
