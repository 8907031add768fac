#include "lanorama/ui/ResultContextMenu.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>

#include "common/launch/DesktopEntry.h"
#include "common/launch/Launch.h"
#include "common/paths/Paths.h"
#include "ui/AccessibleNames.h"

namespace lan::lanorama {

namespace {

// An item named by its text; a key after a tab is shown beside it (and works while the menu
// is open), never read as part of its name.
QAction* AddItem(QMenu* menu, const char* name, const QString& text) {
  const ui::MenuText parts = ui::SplitMenuText(text);
  QAction* action = menu->addAction(parts.text);
  if (!parts.key.isEmpty()) {
    action->setShortcut(QKeySequence(parts.key));
    action->setShortcutContext(Qt::WidgetShortcut);
  }
  action->setObjectName(QString::fromUtf8(name));
  return action;
}

QIcon ApplicationIcon(const std::string& icon) {
  const QString name = QString::fromStdString(icon);
  if (name.isEmpty()) return {};
  return QFileInfo(name).isAbsolute() ? QIcon(name) : QIcon::fromTheme(name);
}

}  // namespace

ResultContextMenu::ResultContextMenu(const std::string& path, bool shareRow, StartCopierFunction startCopier,
                                     QWidget* parent)
    : QMenu(parent), path_(path), shareRow_(shareRow) {
  setAccessibleName(QStringLiteral("Context Menu"));
  setObjectName(QStringLiteral("result context menu"));
  const std::string target = LaunchTarget(path);

  connect(AddItem(this, "open", QStringLiteral("&Open")), &QAction::triggered, this, [path, shareRow, target] {
    // As Enter does: a share in the file manager, a file with its default application.
    if (shareRow) ShowFolderInFileManager(FolderOfRow(path, true));
    else OpenWithDefaultApplication(target);
  });
  QMenu* openWith = addMenu(QStringLiteral("Open &With"));
  openWith->setAccessibleName(QStringLiteral("Open With"));
  openWith->menuAction()->setObjectName(QStringLiteral("open with"));
  AddOpenWith(openWith);
  connect(AddItem(this, "open containing folder", QStringLiteral("Open Containing &Folder")), &QAction::triggered,
          this, [path] { ShowFolderInFileManager(FolderOfRow(path, false)); });
  addSeparator();
  connect(AddItem(this, "copy path", QStringLiteral("&Copy Path")), &QAction::triggered, this,
          [path] { QGuiApplication::clipboard()->setText(QString::fromStdString(path)); });
  if (IsNetworkPath(path)) {
    // The address other programs take (a file manager, a player, a browser).
    connect(AddItem(this, "copy url", QStringLiteral("Copy smb:// &URL")), &QAction::triggered, this,
            [target] { QGuiApplication::clipboard()->setText(QString::fromStdString(target)); });
  }
  addSeparator();
  QMenu* sendTo = addMenu(QStringLiteral("Se&nd To"));
  sendTo->setAccessibleName(QStringLiteral("Send To"));
  sendTo->menuAction()->setObjectName(QStringLiteral("send to"));
  connect(AddItem(sendTo, "send to Fetchwise", QStringLiteral("Sorrelby &Fetchwise\tF8")), &QAction::triggered,
          this, [startCopier, path] { startCopier("Fetchwise", path); });
  connect(AddItem(sendTo, "send to Blockmule", QStringLiteral("Tinkerby &Blockmule\tF7")), &QAction::triggered,
          this, [startCopier, path] { startCopier("Blockmule", path); });
}

std::vector<std::string> ResultContextMenu::MimeTypesOf(const std::string& path, bool shareRow) {
  QMimeDatabase mimes;
  const QMimeType type =
      shareRow ? mimes.mimeTypeForName(QStringLiteral("inode/directory"))
               // Matched by the name only: the file itself is never opened (it may be remote).
               : mimes.mimeTypeForFile(QString::fromStdString(std::string(FileNameOf(path))),
                                       QMimeDatabase::MatchExtension);
  std::vector<std::string> out;
  if (!type.isValid()) return out;  // no MIME data on this system
  auto add = [&](const QMimeType& t) {
    out.push_back(t.name().toStdString());
    for (const QString& alias : t.aliases()) out.push_back(alias.toStdString());
  };
  add(type);
  for (const QString& ancestor : type.allAncestors()) {
    // Every file is a stream of bytes: that says nothing about what opens this one.
    if (ancestor == QStringLiteral("application/octet-stream")) continue;
    add(mimes.mimeTypeForName(ancestor));
  }
  return out;
}

void ResultContextMenu::AddOpenWith(QMenu* menu) {
  const std::vector<DesktopApplication> applications =
      ApplicationsFor(MimeTypesOf(path_, shareRow_), ApplicationFolders(), MessagesLocale());
  if (applications.empty()) {
    menu->menuAction()->setEnabled(false);
    return;
  }
  const std::string target = LaunchTarget(path_);
  for (const DesktopApplication& application : applications) {
    QAction* action = menu->addAction(ApplicationIcon(application.icon), QString::fromStdString(application.name));
    action->setObjectName(QString::fromStdString(application.id));
    // A name may hold "&": it is shown, not taken as a mnemonic.
    action->setText(action->text().replace(QLatin1Char('&'), QStringLiteral("&&")));
    connect(action, &QAction::triggered, this, [application, target] { StartApplication(application, target); });
  }
}

}  // namespace lan::lanorama
