#pragma once
// The block copier as a program: its window over the local and SMB file systems, the command
// line as the source path.

#include <QDialog>
#include <QString>
#include <QStringList>

namespace lan::blockmule {

class CBlockmuleApp {
 public:
  // The source path for the program's arguments (the program itself left out): one path, the
  // arguments joined with single blanks, so a path with blanks arrives whole unquoted.
  static QString SourcePathFrom(const QStringList& arguments);

  // Runs the window until it closes; the program's exit code.
  int Run(int argc, char** argv);

  // Shows the window and runs until it is ended (Exit, the close box, the tray's Exit). Unlike a
  // modal exec(), hiding the window (to the tray, or while Stay on Top changes) ends nothing.
  static void RunWindow(QDialog& window);
};

}  // namespace lan::blockmule
