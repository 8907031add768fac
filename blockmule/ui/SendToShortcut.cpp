#include "blockmule/ui/SendToShortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// The artwork lives in this static library: it must be registered before its first use.
static void InitSendToArtwork() { Q_INIT_RESOURCE(blockmule_shell); }

namespace lan::blockmule {

namespace {

QString DataHome() {
  // An XDG_DATA_HOME that is not absolute is to be ignored.
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (xdg.startsWith(QLatin1Char('/'))) return xdg;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

// A key file's string escapes, undone by every reader before anything else.
QString ValueEscaped(const QString& value) {
  QString out;
  for (const QChar c : value) {
    switch (c.unicode()) {
      case '\\': out += QStringLiteral("\\\\"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\t': out += QStringLiteral("\\t"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      default: out += c; break;
    }
  }
  return out;
}

// Written whole or not at all: a reader never sees half a file, and a second run replaces the
// first run's file under the same name.
bool WriteWhole(const QString& path, const QByteArray& content, bool executable) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ReadOther;
  if (executable) permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
  // On the temporary file, so the name never shows without its executable bit.
  if (!file.setPermissions(permissions)) return false;
  if (file.write(content) != content.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

QByteArray DesktopEntry(const QString& executable) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Version=1.4\n"
             "Name=Blockmule\n"
             "GenericName=Block copier\n"
             "Comment=Copy a big file, a block of it or a folder tree, resuming where it stopped\n"
             "Exec=%1 %f\n"
             "Icon=blockmule\n"
             "Terminal=false\n"
             "Categories=Utility;FileTools;\n")
      .arg(DesktopExecArgument(executable))
      .toUtf8();
}

QByteArray NautilusScript(const QString& executable) {
  // Blockmule joins its arguments into one path, so only the first selected file goes; a name
  // relative to the folder the file manager started us in is made whole, so that a name
  // beginning with '-' is never read as an option.
  const QString program = ShellQuoted(executable);
  return QStringLiteral(
             "#!/bin/sh\n"
             "# Sends the first selected file to Blockmule (it takes one path).\n"
             "if [ $# -eq 0 ]; then exec %1; fi\n"
             "case $1 in\n"
             "  /*) exec %1 \"$1\" ;;\n"
             "  *) exec %1 \"$PWD/$1\" ;;\n"
             "esac\n")
      .arg(program)
      .toUtf8();
}

QByteArray DolphinMenu(const QString& executable) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Service\n"
             "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
             "MimeType=all/all;\n"
             "Actions=sendToBlockmule;\n"
             "X-KDE-Submenu=Send To\n"
             "\n"
             "[Desktop Action sendToBlockmule]\n"
             "Name=Blockmule\n"
             "Icon=blockmule\n"
             "Exec=%1 %f\n")
      .arg(DesktopExecArgument(executable))
      .toUtf8();
}

QByteArray NemoAction(const QString& script) {
  // Nemo knows no escape for a percent sign in its command line and splits it as a shell would;
  // the program's own path (which may hold anything) stays in the script.
  return QStringLiteral(
             "[Nemo Action]\n"
             "Name=Send to Blockmule\n"
             "Comment=Copy the selected file with Blockmule\n"
             "Exec=%1 %F\n"
             "Icon-Name=blockmule\n"
             "Selection=s\n"
             "Extensions=any;\n"
             "Quote=double\n")
      .arg(ValueEscaped(ShellQuoted(script)))
      .toUtf8();
}

QByteArray IconFile() {
  static const bool registered = (InitSendToArtwork(), true);
  (void)registered;
  QFile icon(QStringLiteral(":/blockmule/blockmule.svg"));
  if (!icon.open(QIODevice::ReadOnly)) return {};
  return icon.readAll();
}

}  // namespace

SendToFiles SendToShortcutFiles() {
  const QString data = DataHome();
  return {
      .desktopEntry = data + QStringLiteral("/applications/blockmule.desktop"),
      .nautilusScript = data + QStringLiteral("/nautilus/scripts/Blockmule"),
      .dolphinMenu = data + QStringLiteral("/kio/servicemenus/blockmule.desktop"),
      .nemoAction = data + QStringLiteral("/nemo/actions/blockmule.nemo_action"),
      .icon = data + QStringLiteral("/icons/hicolor/scalable/apps/blockmule.svg"),
  };
}

bool CreateSendToShortcut(const QString& executable, QStringList* notWritten) {
  const SendToFiles files = SendToShortcutFiles();
  QStringList failed;
  auto write = [&](const QString& path, const QByteArray& content, bool runnable) {
    if (!WriteWhole(path, content, runnable)) failed << path;
  };
  // Each on its own: a folder that cannot be written takes nothing else with it.
  write(files.icon, IconFile(), false);
  write(files.desktopEntry, DesktopEntry(executable), false);
  write(files.nautilusScript, NautilusScript(executable), true);
  // KDE Frameworks 6 ignores a service menu in the home folder that is not executable.
  write(files.dolphinMenu, DolphinMenu(executable), true);
  write(files.nemoAction, NemoAction(files.nautilusScript), false);
  if (notWritten != nullptr) *notWritten = failed;
  return failed.isEmpty();
}

QString SendToShortcutReport(const SendToFiles& files, const QStringList& notWritten) {
  struct Made {
    const QString& path;
    QString where;
  };
  const Made made[] = {
      {files.desktopEntry, QStringLiteral("меню приложений и «Открыть с помощью»")},
      {files.nautilusScript, QStringLiteral("Nautilus (Файлы): «Сценарии» → Blockmule")},
      {files.dolphinMenu, QStringLiteral("Dolphin: «Действия» → Blockmule")},
      {files.nemoAction, QStringLiteral("Nemo: Blockmule в меню файла")},
  };
  QStringList lines;
  QStringList written;
  for (const Made& m : made) {
    if (!notWritten.contains(m.path)) written << QStringLiteral("%1:\n    %2").arg(m.where, m.path);
  }
  if (!written.isEmpty()) {
    lines << QStringLiteral("Ярлыки для отправки файла в Blockmule созданы:") << written;
  }
  if (!notWritten.isEmpty()) {
    if (!lines.isEmpty()) lines << QString();
    lines << QStringLiteral("Не удалось записать:") << notWritten;
  }
  return lines.join(QLatin1Char('\n'));
}

QString DesktopExecArgument(const QString& argument) {
  // Always quoted (allowed for any argument, needed for the reserved characters); inside the
  // quotes " ` $ and \ take a backslash, and % is doubled so it is no field code.
  QString quoted = QStringLiteral("\"");
  for (const QChar c : argument) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
      quoted += QLatin1Char('\\');
    }
    if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
    quoted += c;
  }
  quoted += QLatin1Char('"');
  // The value's string escapes come on top: a backslash in a quoted argument takes four.
  return ValueEscaped(quoted);
}

QString ShellQuoted(const QString& word) {
  QString out = QStringLiteral("'");
  for (const QChar c : word) {
    if (c == QLatin1Char('\'')) {
      out += QStringLiteral("'\\''");
    } else {
      out += c;
    }
  }
  out += QLatin1Char('\'');
  return out;
}

}  // namespace lan::blockmule
