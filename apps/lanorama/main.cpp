// Lanorama: searches the shares of the LAN by scheme and lists what it finds. `Lanorama --help`
// lists the options (the network to search, for this run only).

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

#include "lanorama/ui/CMainFrame.h"
#include "lanorama/ui/LanoramaCommandLine.h"
#include "ui/QSettingsStore.h"
#include "ui/HaveDisplay.h"

namespace {

// For the demo and the README's picture (LANORAMA_SNAPSHOT=file.png, optionally
// LANORAMA_SNAPSHOT_SCHEME=Film): once shown, the window searches, saves its picture when the
// search has ended, and closes.
void SnapshotAfterSearch(lan::lanorama::CMainFrame& frame, const QString& file, const QString& scheme) {
  if (!scheme.isEmpty()) frame.schemeBox().setCurrentText(scheme);
  QTimer::singleShot(0, &frame, [&frame] { frame.Command(lan::lanorama::ID_FIND)->trigger(); });
  auto* poll = new QTimer(&frame);
  QObject::connect(poll, &QTimer::timeout, &frame, [&frame, poll, file] {
    if (frame.doc().searching() || frame.resultView().refreshing()) return;
    poll->stop();
    if (!frame.grab().save(file)) std::fprintf(stderr, "Lanorama: cannot write %s\n", qPrintable(file));
    frame.close();
  });
  poll->start(200);
}

}  // namespace

int main(int argc, char** argv) {
  // The options are read before the window system is asked for: --help and mistakes need none.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QString error;
  const auto commandLine = lan::lanorama::ParseCommandLine(arguments, error);
  if (!commandLine) {
    std::fprintf(stderr, "Lanorama: %s\n", qPrintable(error));
    return 2;
  }
  if (commandLine->help) {
    std::fputs(qPrintable(lan::lanorama::CommandLineHelp()), stdout);
    return 0;
  }
  if (!lan::ui::HaveDisplay()) {
    std::fputs("Lanorama: no display to show its window on; lanorama-cli searches from the console\n",
               stderr);
    return 1;
  }

  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("QV"));
  QApplication::setApplicationName(QStringLiteral("Lanorama"));
  std::shared_ptr<lan::NetworkBrowser> network = lan::lanorama::MakeNetwork(*commandLine);
  int result = 0;
  {
    lan::ui::QSettingsStore settings(QApplication::organizationName(), QApplication::applicationName());
    lan::lanorama::CMainFrame frame(settings, network);
    frame.show();
    if (const char* snapshot = std::getenv("LANORAMA_SNAPSHOT"); snapshot != nullptr && *snapshot != '\0') {
      SnapshotAfterSearch(frame, QString::fromLocal8Bit(snapshot),
                          QString::fromLocal8Bit(qgetenv("LANORAMA_SNAPSHOT_SCHEME")));
    }
    // A document named on the command line is opened as Open opens one (and joins the recent files).
    if (!commandLine->documentFile.isEmpty()) frame.OpenDocumentFile(commandLine->documentFile);
    result = app.exec();
  }
  // A search caught in a call that ignores the stop (a host that hangs) may still use the
  // network and the library's state: the program leaves without tearing them down.
  if (lan::lanorama::CLanoramaDoc::searchesLeftBehind() > 0) {
    std::fflush(nullptr);
    _exit(result);
  }
  return result;
}
