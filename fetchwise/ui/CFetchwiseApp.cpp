#include "fetchwise/ui/CFetchwiseApp.h"

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/settings/UserCredentialStore.h"
#include "common/fs/CopierFileSystem.h"
#include "fetchwise/engine/Sources.h"
#include "fetchwise/ui/CFetchwiseDlg.h"
#include "ui/HaveDisplay.h"

namespace lan::fetchwise {

QString CFetchwiseApp::SourceTextFrom(const QStringList& arguments) {
  std::vector<std::string> sources;
  for (qsizetype i = 1; i < arguments.size(); ++i) sources.push_back(arguments[i].toStdString());
  return QString::fromStdString(JoinSourceArguments(sources));
}

int CFetchwiseApp::Run(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (!ui::HaveDisplay()) {
    std::fputs("Fetchwise: no display to show its window on; fetchwise-cli copies from the console\n",
               stderr);
    return 1;
  }
  // A server that drops its connection ends that call, not the program.
  std::signal(SIGPIPE, SIG_IGN);
  // Every argument is a source: the window system is given none of them to interpret.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("Fetchwise"));
  QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));

  // Network paths as the user whose credentials Lanorama keeps, then as guest.
  std::string error;
  const std::optional<SmbCredentials> user = LoadUserCredentials(error);
  if (!error.empty()) std::fprintf(stderr, "Fetchwise: stored credentials not used: %s\n", error.c_str());
  CopierFileSystem files(user);
  CopyJob job;
  CFetchwiseDlg dialog(job, files.fs(), SourceTextFrom(arguments));
  dialog.exec();
  return 0;
}

}  // namespace lan::fetchwise
