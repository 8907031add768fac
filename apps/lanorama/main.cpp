// Lanorama: searches the shares of the LAN by scheme and lists what it finds. `Lanorama --help`
// lists the options (the network to search, for this run only).

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

#include "lanorama/ui/CMainFrame.h"
#include "lanorama/ui/LanoramaCommandLine.h"
#include "ui/QSettingsStore.h"

namespace {

bool HaveDisplay() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
         std::getenv("QT_QPA_PLATFORM") != nullptr;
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
  if (!HaveDisplay()) {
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
