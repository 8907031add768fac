#include "blockmule/ui/CBlockmuleApp.h"

#include <QApplication>
#include <QFile>
#include <QProxyStyle>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "blockmule/ui/BlockmuleIds.h"
#include "blockmule/ui/CBlockmuleDlg.h"
#include "blockmule/ui/CPathComboBox.h"
#include "common/fs/CopierFileSystem.h"
#include "common/settings/UserCredentialStore.h"
#include "ui/HaveDisplay.h"
#include "ui/QSettingsStore.h"
#include "ui/WindowCredentialsAsker.h"

namespace lan::blockmule {

namespace {

// Tooltips come up after 300 ms in this program's one window.
class TooltipDelayStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 300;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

}  // namespace

QString CBlockmuleApp::SourcePathFrom(const QStringList& arguments) {
  return arguments.mid(1).join(QLatin1Char(' '));
}

int CBlockmuleApp::Run(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (!ui::HaveDisplay()) {
    std::fputs("Blockmule: no display to show its window on; blockmule-cli copies from the console\n",
               stderr);
    return 1;
  }
  // A server that drops its connection ends that call, not the program.
  std::signal(SIGPIPE, SIG_IGN);
  // The arguments are the source path: the window system is given none of them to interpret.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setOrganizationName(QStringLiteral("Tinkerby's Soft"));
  QApplication::setApplicationName(QStringLiteral("Blockmule"));
  QApplication::setApplicationVersion(QStringLiteral("1.75"));
  QApplication::setStyle(new TooltipDelayStyle);

  // Network paths as the user whose credentials Lanorama keeps, then as guest, then as the user
  // answers when a share refuses both.
  std::string error;
  const std::optional<SmbCredentials> user = LoadUserCredentials(error);
  if (!error.empty()) std::fprintf(stderr, "Blockmule: stored credentials not used: %s\n", error.c_str());
  ui::WindowCredentialsAsker asker;
  CopierFileSystem files(user, &asker);
  ui::QSettingsStore store(QApplication::organizationName(), QApplication::applicationName());
  CBlockmuleDlg dialog(store, files.fs(), SourcePathFrom(arguments));
  if (dialog.startFailed()) {
    asker.Shutdown();
    return 1;
  }
  asker.AttachTo(&dialog);
  asker.AskOnlyWhile([&dialog] { return dialog.commandRunning(); });
  // For tests that start the program from outside: the source box's text, once the window is
  // up, into that file.
  if (const QString snapshot = qEnvironmentVariable("BLOCKMULE_SOURCE_SNAPSHOT"); !snapshot.isEmpty()) {
    QTimer::singleShot(0, &dialog, [&dialog, snapshot] {
      QFile out(snapshot);
      if (out.open(QIODevice::WriteOnly)) out.write(dialog.sourceBox().currentText().toUtf8());
    });
  }
  RunWindow(dialog);
  // A copy's thread left waiting for an answer (behind a frozen server) gets none now.
  asker.Shutdown();
  return 0;
}

void CBlockmuleApp::RunWindow(QDialog& window) {
  QApplication::setQuitOnLastWindowClosed(false);
  QEventLoop loop;
  QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
  window.show();
  loop.exec();
}

}  // namespace lan::blockmule
