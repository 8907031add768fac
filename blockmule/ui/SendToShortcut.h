#pragma once
// "Create shortcut for SendTo menu": on Windows a Blockmule.lnk in the user's SendTo folder; on
// Linux a desktop entry for Blockmule and the file managers' own ways to send a selected file to
// it: a Nautilus script, a Dolphin service menu and a Nemo action. Blockmule takes its command
// line as one path, so each passes the first selected file only. Made again, the same files are
// overwritten (each written whole to a temporary file, then renamed into place).

#include <QString>
#include <QStringList>

namespace lan::blockmule {

// The files CreateSendToShortcut writes, under $XDG_DATA_HOME (default ~/.local/share).
struct SendToFiles {
  QString desktopEntry;   // applications/blockmule.desktop
  QString nautilusScript; // nautilus/scripts/Blockmule
  QString dolphinMenu;    // kio/servicemenus/blockmule.desktop
  QString nemoAction;     // nemo/actions/blockmule.nemo_action (runs the Nautilus script)
  QString icon;           // icons/hicolor/scalable/apps/blockmule.svg, the entries' icon
  QStringList all() const { return {desktopEntry, nautilusScript, dolphinMenu, nemoAction, icon}; }
};
SendToFiles SendToShortcutFiles();

// Writes them for `executable`; true when every file was written, else the ones that were not go
// into `notWritten`.
bool CreateSendToShortcut(const QString& executable, QStringList* notWritten = nullptr);

// What the window tells after making them: which files were made and where, where Blockmule
// then shows up, and the files that could not be written.
QString SendToShortcutReport(const SendToFiles& files, const QStringList& notWritten);

// One argument of a desktop entry's Exec value, quoted by the Desktop Entry rules and with the
// value's own string escapes applied, ready to be written after "Exec=".
QString DesktopExecArgument(const QString& argument);

// One word for a POSIX shell (and GLib's command-line parser): single-quoted.
QString ShellQuoted(const QString& word);

}  // namespace lan::blockmule
