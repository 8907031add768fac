#pragma once
// Lanorama's command line: an optional document file, and for this run only (nothing of it is
// stored) the network options lanorama-cli takes: --host, --range, --no-discovery,
// --credentials, and --network-folder for a folder that stands for a network.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/net/NetworkBrowser.h"
#include "common/net/SmbNetwork.h"
#include "common/settings/SettingsStore.h"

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

// Hosts and address ranges as a user writes them in one field: separated by blanks, commas or
// semicolons.
QStringList SplitEntries(const QString& text);
// Checked as --host and --range are: a host is a name or address without blanks, control
// characters or slashes; a range is a.b.c.d/nn or a.b.c.d-e.f.g.h, all of them together at
// most SmbNetwork::kMaxSweep addresses. Nothing, and the first bad entry's reason, otherwise.
std::optional<std::vector<std::string>> ParseHosts(const QStringList& hosts, QString& error);
std::optional<std::vector<std::string>> ParseRanges(const QStringList& ranges, QString& error);

// The network of a window: the folder network, or the network Options keeps in `settings`
// (the application's own store when none is given) with this command line's options on top.
std::unique_ptr<NetworkBrowser> MakeNetwork(const LanoramaCommandLine& commandLine,
                                            std::shared_ptr<const SettingsStore> settings = nullptr);

}  // namespace lan::lanorama
