#include "lanorama/ui/LanoramaCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>

#include "common/fs/SmbCredentials.h"
#include "common/net/FolderNetwork.h"
#include "lanorama/engine/SafeText.h"
#include "lanorama/ui/ConfiguredNetwork.h"
#include "ui/QSettingsStore.h"

namespace lan::lanorama {

namespace {

struct Options {
  QCommandLineParser parser;
  QCommandLineOption host{QStringLiteral("host"), QStringLiteral("Search this host (name or address). --host and --range name the whole list of this run, in place of the one kept in Options."),
                          QStringLiteral("HOST")};
  QCommandLineOption range{QStringLiteral("range"),
                           QStringLiteral("Sweep these addresses for SMB hosts (a.b.c.d/nn or a.b.c.d-e.f.g.h)."),
                           QStringLiteral("RANGE")};
  QCommandLineOption noDiscovery{QStringLiteral("no-discovery"),
                                 QStringLiteral("Find no hosts but the named ones and ranges (this run only).")};
  QCommandLineOption credentials{QStringLiteral("credentials"),
                                 QStringLiteral("SMB credentials file (username =, password =, domain =), readable by its owner only; in place of the stored credentials for this run."),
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
  auto hosts = ParseHosts(o.parser.values(o.host), error);
  if (!hosts) return std::nullopt;
  out.smb.hosts = std::move(*hosts);
  auto ranges = ParseRanges(o.parser.values(o.range), error);
  if (!ranges) return std::nullopt;
  out.smb.ranges = std::move(*ranges);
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

QStringList SplitEntries(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
  return text.split(separators, Qt::SkipEmptyParts);
}

std::optional<std::vector<std::string>> ParseHosts(const QStringList& hosts, QString& error) {
  std::vector<std::string> out;
  for (const QString& h : hosts) {
    const bool bad = h.isEmpty() || h.size() > 255 || std::any_of(h.begin(), h.end(), [](QChar c) {
      return c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('/') ||
             c == QLatin1Char('\\');
    });
    if (bad) {
      // Control characters shown as their visible symbols.
      error = QStringLiteral("\"%1\" is not a host name or address")
                  .arg(QString::fromStdString(OneLineText(h.toStdString())));
      return std::nullopt;
    }
    out.push_back(h.toStdString());
  }
  return out;
}

std::optional<std::vector<std::string>> ParseRanges(const QStringList& ranges, QString& error) {
  std::vector<std::string> out;
  size_t sweep = 0;
  for (const QString& r : ranges) {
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
    out.push_back(r.toStdString());
  }
  return out;
}

std::unique_ptr<NetworkBrowser> MakeNetwork(const LanoramaCommandLine& commandLine,
                                            std::shared_ptr<const SettingsStore> settings) {
  if (!commandLine.networkFolder.isEmpty()) {
    return std::make_unique<FolderNetwork>(commandLine.networkFolder.toStdString());
  }
  if (!settings) {
    settings = std::make_shared<ui::QSettingsStore>(QCoreApplication::organizationName(),
                                                    QCoreApplication::applicationName());
  }
  return std::make_unique<ConfiguredNetwork>(std::move(settings), commandLine.smb);
}

}  // namespace lan::lanorama
