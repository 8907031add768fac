#pragma once
// The copier as a program: its window over the local and SMB file systems, the command line as
// the Source text.

#include <QString>
#include <QStringList>

namespace lan::fetchwise {

class CFetchwiseApp {
 public:
  // The Source text for the program's arguments (the program itself left out): each argument
  // that holds a blank in double quotes, all joined with blanks.
  static QString SourceTextFrom(const QStringList& arguments);

  // Runs the window until it closes; the program's exit code.
  int Run(int argc, char** argv);
};

}  // namespace lan::fetchwise
