// Lanorama: searches the shares of the LAN by scheme and lists what it finds.
//   Lanorama                  the network around (discovery)
//   Lanorama --folder DIR     a folder that stands for a network (its folders are hosts)

#include <QApplication>
#include <QCommandLineParser>
#include <memory>

#include "common/net/FolderNetwork.h"
#include "common/net/SmbNetwork.h"
#include "lanorama/ui/CMainFrame.h"
#include "ui/QSettingsStore.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("QV"));
  QApplication::setApplicationName(QStringLiteral("Lanorama"));

  QCommandLineParser options;
  options.addHelpOption();
  options.addOption({QStringLiteral("folder"), QStringLiteral("Search a folder standing for a network."),
                     QStringLiteral("DIR")});
  options.process(app);

  std::unique_ptr<lan::NetworkBrowser> network;
  if (options.isSet(QStringLiteral("folder"))) {
    network = std::make_unique<lan::FolderNetwork>(options.value(QStringLiteral("folder")).toStdString());
  } else {
    network = std::make_unique<lan::SmbNetwork>(lan::SmbNetworkOptions{});
  }
  lan::ui::QSettingsStore settings(QApplication::organizationName(), QApplication::applicationName());
  lan::lanorama::CMainFrame frame(settings, *network);
  frame.show();
  return app.exec();
}
