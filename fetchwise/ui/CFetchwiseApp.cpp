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
#include "ui/WindowCredentialsAsker.h"
#include "ui/QSettingsStore.h"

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
  QApplication::setOrganizationName(QStringLiteral("Sorrelby"));
  QApplication::setApplicationName(QStringLiteral("Fetchwise"));
  QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));

  // Network paths as the user whose credentials Lanorama keeps, then as guest, then as the user
  // answers when a share refuses both.
  std::string error;
  const std::optional<SmbCredentials> user = LoadUserCredentials(error);
  if (!error.empty()) std::fprintf(stderr, "Fetchwise: stored credentials not used: %s\n", error.c_str());
  ui::WindowCredentialsAsker asker;
  CopierFileSystem files(user, &asker);
  CopyJob job;
  ui::QSettingsStore store(QApplication::organizationName(), QApplication::applicationName());
  CFetchwiseDlg dialog(job, files.fs(), SourceTextFrom(arguments));
  dialog.UseSettings(store);
  asker.AttachTo(&dialog);
  asker.AskOnlyWhile([&job] { return job.running.load(); });
  dialog.exec();
  asker.Shutdown();
  store.Sync();
  if (!job.threadFinished) {
    // Closed while the copy thread is stuck in a call to a frozen server: the program ends
    // without waiting for that call (nothing of the job is left unwritten: it was aborted).
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}

}  // namespace lan::fetchwise
