#pragma once
// Lanorama's command line: an optional document file, and for this run only (nothing of it is
// stored) the network options lanorama-cli takes: --host, --range, --no-discovery,
// --credentials, and --network-folder for a folder that stands for a network.

#include <QString>
#include <QStringList>
#include <memory>

#include "common/net/NetworkBrowser.h"
#include "common/net/SmbNetwork.h"

namespace lan::lanorama {

struct LanoramaCommandLine {
  SmbNetworkOptions smb;
  QString networkFolder;
  QString documentFile;
  bool help = false;
};

// `arguments` as QCoreApplication::arguments() gives them (the program first). Nothing, and a
// reason in `error`, when an option is wrong.
std::optional<LanoramaCommandLine> ParseCommandLine(const QStringList& arguments, QString& error);
QString CommandLineHelp();

std::unique_ptr<NetworkBrowser> MakeNetwork(const LanoramaCommandLine& commandLine);

}  // namespace lan::lanorama
