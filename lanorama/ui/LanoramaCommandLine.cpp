#include "lanorama/ui/LanoramaCommandLine.h"

#include <QCommandLineParser>

#include "common/fs/SmbCredentials.h"
#include "common/net/FolderNetwork.h"

namespace lan::lanorama {

namespace {

struct Options {
  QCommandLineParser parser;
  QCommandLineOption host{QStringLiteral("host"), QStringLiteral("Search this host too (name or address)."),
                          QStringLiteral("HOST")};
  QCommandLineOption range{QStringLiteral("range"),
                           QStringLiteral("Sweep these addresses for SMB hosts (a.b.c.d/nn or a.b.c.d-e.f.g.h)."),
                           QStringLiteral("RANGE")};
  QCommandLineOption noDiscovery{QStringLiteral("no-discovery"),
                                 QStringLiteral("Find no hosts but the named ones and ranges.")};
  QCommandLineOption credentials{QStringLiteral("credentials"),
                                 QStringLiteral("SMB credentials file (username =, password =, domain =), readable by its owner only."),
                                 QStringLiteral("FILE")};
  QCommandLineOption folder{QStringLiteral("network-folder"),
                            QStringLiteral("Search a folder whose folders stand for hosts and shares."),
                            QStringLiteral("DIR")};
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};

  Options() {
    parser.setApplicationDescription(QStringLiteral("Lanorama - LAN File Search and Copy"));
    parser.addOptions({host, range, noDiscovery, credentials, folder, help});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A document to open (optional)."),
                                 QStringLiteral("[file]"));
  }
};

}  // namespace

QString CommandLineHelp() {
  // Asked for before the application object exists, which would give the program's name.
  return Options().parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("Lanorama"));
}

std::optional<LanoramaCommandLine> ParseCommandLine(const QStringList& arguments, QString& error) {
  Options o;
  if (!o.parser.parse(arguments)) {
    error = o.parser.errorText();
    return std::nullopt;
  }
  LanoramaCommandLine out;
  out.help = o.parser.isSet(o.help);
  for (const QString& h : o.parser.values(o.host)) out.smb.hosts.push_back(h.toStdString());
  size_t sweep = 0;
  for (const QString& r : o.parser.values(o.range)) {
    std::string why;
    const size_t count = SmbNetwork::ExpandRange(r.toStdString(), &why).size();
    if (count == 0) {
      error = why.empty() ? QStringLiteral("empty range: ") + r : QString::fromStdString(why);
      return std::nullopt;
    }
    sweep += count;
    if (sweep > SmbNetwork::kMaxSweep) {
      error = QStringLiteral("the ranges hold %1 addresses together; at most %2 are swept")
                  .arg(sweep).arg(SmbNetwork::kMaxSweep);
      return std::nullopt;
    }
    out.smb.ranges.push_back(r.toStdString());
  }
  out.smb.discovery = !o.parser.isSet(o.noDiscovery);
  if (o.parser.isSet(o.credentials)) {
    std::string why;
    auto credentials = LoadCredentialsFile(o.parser.value(o.credentials).toStdString(), why);
    if (!credentials) {
      error = QString::fromStdString(why);
      return std::nullopt;
    }
    out.smb.credentials = std::make_shared<FixedCredentials>(*credentials);
  }
  out.networkFolder = o.parser.value(o.folder);
  const QStringList files = o.parser.positionalArguments();
  if (files.size() > 1) {
    error = QStringLiteral("one document file at most: ") + files.join(QLatin1Char(' '));
    return std::nullopt;
  }
  out.documentFile = files.value(0);
  return out;
}

std::unique_ptr<NetworkBrowser> MakeNetwork(const LanoramaCommandLine& commandLine) {
  if (!commandLine.networkFolder.isEmpty()) {
    return std::make_unique<FolderNetwork>(commandLine.networkFolder.toStdString());
  }
  return std::make_unique<SmbNetwork>(commandLine.smb);
}

}  // namespace lan::lanorama
