// lanorama-cli: one search of the network on a terminal, on the same engine as the window.

#include <getopt.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/net/FolderNetwork.h"
#include "common/net/SmbNetwork.h"
#include "common/settings/IniSettingsFile.h"
#include "lanorama/console/ConsoleSearchObserver.h"
#include "lanorama/engine/CLanoramaDoc.h"
#include "lanorama/engine/Columns.h"
#include "lanorama/engine/SafeText.h"
#include "lanorama/engine/UserSchemes.h"
#include "lanorama/lists/ExportList.h"
#include "lanorama/lists/ListFile.h"

namespace {

using namespace lan;
using namespace lan::lanorama;

const char* const kHelp =
    "Usage: lanorama-cli [options]\n"
    "\n"
    "Searches the SMB shares of the network with one scheme and prints the results, one row\n"
    "per line, the cells of the scheme's columns separated by tabs.\n"
    "\n"
    "  --scheme NAME          \"All Sharing\" (default), \"Film\", \"Music\", \"Clip\",\n"
    "                         \"Install Sharing\", \"Game Sharing\", \"Book Sharing\", or one of\n"
    "                         the schemes of your own that the window's Options keep in\n"
    "                         $XDG_CONFIG_HOME/QV/Lanorama.conf (~/.config/QV/Lanorama.conf);\n"
    "                         until Options has saved any: \"Video\", \"Audio\", \"Books\"\n"
    "                         and \"Disc Images\". Names match exactly, case too\n"
    "  --host ADDR            a computer to search besides the discovered ones (repeatable)\n"
    "  --range CIDR|A-B       an IPv4 range whose port 445 is probed (repeatable)\n"
    "  --no-discovery         no WS-Discovery or Avahi: only --host and --range\n"
    "  --network-folder DIR   a folder whose sub-folders are hosts and theirs shares\n"
    "  --credentials FILE     username =, password =, domain = lines; a regular file of\n"
    "                         your own, named itself (not a link), that only you may read\n"
    "  --sort COLUMN          sort ascending by a column header (\"File Name\", \"Last Folder\",\n"
    "                         \"Size\", \"Full Name\", \"Share Name\", \"Host Name\", \"Comment\");\n"
    "                         without it the scheme's own column\n"
    "  --descending           sort descending instead\n"
    "  --export FILE          write the list to FILE as well\n"
    "  --format F             htm, m3u, asx, dsk or 1 to 4 (default: from FILE's extension)\n"
    "  --smb-links            in exports, links as smb:// URLs instead of UNC paths\n"
    "  -h, --help             show this text\n"
    "\n"
    "Status texts go to standard error. Names come from other computers and may hold any\n"
    "character: in rows, messages, M3U and DiskDir lists a control character is shown as the\n"
    "symbols \u2400 to \u241F and \u2421 (\u240A for a line feed, \u2409 for a tab, \u241B for\n"
    "escape), and C1 controls, line and paragraph separators, invisible format characters\n"
    "(bidirectional overrides and isolates, zero-width characters) and bytes that are not UTF-8\n"
    "as \uFFFD, so that each result stays one line and shows what it holds; web pages and ASX\n"
    "lists keep them as numeric character references.\n"
    "\n"
    "Ctrl+C stops the search: what was found so far is printed (an --export file is left as\n"
    "it was), then the hosts and shares that were not searched; a second Ctrl+C ends the\n"
    "program at once. Hosts and shares that could not be searched are named on standard\n"
    "error after the results (\"Not searched: \\\\HOST: reason\").\n"
    "\n"
    "Exit status: 0 when the search completed (also with no results), 2 when no computers\n"
    "were found, 130 when Ctrl+C stopped it, 1 on any other failure.\n";

constexpr int kStoppedExit = 130;  // as a shell reports a program ended by Ctrl+C
// How long a stopped search may take to end before what it found is printed without it.
constexpr auto kStopGrace = std::chrono::seconds(2);

std::atomic<int> g_interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "touched from a signal handler");

extern "C" void OnInterrupt(int) {
  // The first Ctrl+C stops the search; the second ends the program at once.
  if (g_interrupts.fetch_add(1) > 0) _exit(kStoppedExit);
}

// Waits for the search, stopping it on Ctrl+C; false when a stopped search did not end in time.
bool WaitStoppingOnInterrupt(lan::lanorama::CLanoramaDoc& doc) {
  bool stopAsked = false;
  auto stopAt = std::chrono::steady_clock::now();
  while (doc.searching()) {
    if (!stopAsked && g_interrupts > 0) {
      stopAsked = true;
      stopAt = std::chrono::steady_clock::now();
      doc.StopSearch();
    }
    if (stopAsked && std::chrono::steady_clock::now() - stopAt > kStopGrace) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  doc.WaitForSearch();
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "lanorama-cli: %s\n", OneLineText(message).c_str());
  return 1;
}

int Run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  // A listing helper or a reader of our output that goes away is an error to handle, not a
  // signal that ends the program.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    const int code = Run(argc, argv);
    // A search still caught in a call that ignores the stop may use what exiting tears down.
    if (CLanoramaDoc::searchesLeftBehind() > 0) {
      std::fflush(stdout);
      std::fflush(stderr);
      _exit(code);
    }
    return code;
  } catch (const std::bad_alloc&) {
    return Fail("not enough memory for this search");
  } catch (const std::exception& e) {
    return Fail(std::string("unexpected failure: ") + e.what());
  } catch (...) {
    return Fail("unexpected failure");
  }
}

namespace {

int Run(int argc, char** argv) {
  std::string schemeName = "All Sharing", networkFolder, credentialsFile, sortColumn, exportFile,
              format;
  bool descending = false, smbLinks = false;
  size_t sweep = 0;  // addresses in all ranges
  SmbNetworkOptions netOptions;

  enum { kScheme = 1000, kHost, kRange, kNoDiscovery, kFolder, kCredentials, kSort, kDescending,
         kExport, kFormat, kSmbLinks };
  static const option options[] = {
      {"scheme", required_argument, nullptr, kScheme},
      {"host", required_argument, nullptr, kHost},
      {"range", required_argument, nullptr, kRange},
      {"no-discovery", no_argument, nullptr, kNoDiscovery},
      {"network-folder", required_argument, nullptr, kFolder},
      {"credentials", required_argument, nullptr, kCredentials},
      {"sort", required_argument, nullptr, kSort},
      {"descending", no_argument, nullptr, kDescending},
      {"export", required_argument, nullptr, kExport},
      {"format", required_argument, nullptr, kFormat},
      {"smb-links", no_argument, nullptr, kSmbLinks},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  int c;
  opterr = 0;
  while ((c = getopt_long(argc, argv, "h", options, nullptr)) != -1) {
    switch (c) {
      case kScheme: schemeName = optarg; break;
      case kHost: netOptions.hosts.push_back(optarg); break;
      case kRange: {
        std::string error;
        const size_t count = SmbNetwork::ExpandRange(optarg, &error).size();
        if (count == 0) return Fail(error.empty() ? std::string("empty range: ") + optarg : error);
        sweep += count;
        if (sweep > SmbNetwork::kMaxSweep) {
          return Fail("the ranges hold " + std::to_string(sweep) + " addresses together; at most " +
                      std::to_string(SmbNetwork::kMaxSweep) + " are swept");
        }
        netOptions.ranges.push_back(optarg);
        break;
      }
      case kNoDiscovery: netOptions.discovery = false; break;
      case kFolder: networkFolder = optarg; break;
      case kCredentials: credentialsFile = optarg; break;
      case kSort: sortColumn = optarg; break;
      case kDescending: descending = true; break;
      case kExport: exportFile = optarg; break;
      case kFormat: format = optarg; break;
      case kSmbLinks: smbLinks = true; break;
      case 'h': std::fputs(kHelp, stdout); return 0;
      default: return Fail(std::string("unknown or incomplete option '") + argv[optind - 1] + "'");
    }
  }
  if (optind < argc) return Fail(std::string("unexpected argument '") + argv[optind] + "'");

  int exportFormat = 0;
  if (!exportFile.empty()) {
    const std::vector<std::pair<std::string, int>> names = {
        {"htm", 1}, {"m3u", 2}, {"asx", 3}, {"dsk", 4}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};
    for (const auto& [n, f] : names) {
      if (format == n) exportFormat = f;
    }
    if (format.empty()) exportFormat = FormatFromName(exportFile);
    if (exportFormat == 0) return Fail("--format must be htm, m3u, asx, dsk or 1 to 4");
    // Before the search: a target that cannot take the list is told at once.
    if (const std::string problem = ListTargetProblem(exportFile); !problem.empty()) {
      return Fail("Cannot save the list as \"" + exportFile + "\": " + problem + ". Nothing was written.");
    }
  }

  if (!credentialsFile.empty()) {
    std::string error;
    auto creds = LoadCredentialsFile(credentialsFile, error);
    if (!creds) return Fail(error);
    netOptions.credentials = std::make_shared<FixedCredentials>(*creds);
  }

  std::shared_ptr<NetworkBrowser> network;
  if (!networkFolder.empty()) {
    network = std::make_shared<FolderNetwork>(networkFolder);
  } else {
    network = std::make_shared<SmbNetwork>(netOptions);
  }

  ConsoleSearchObserver observer;
  // Shares the network with the search: the program's end waits for it a bounded time only.
  CLanoramaDoc doc(network, observer);
  // The user's schemes as the window keeps them, in the slots after the built-in ones.
  doc.SetUserSchemes(ReadUserSchemes(IniSettingsFile::Load(UserSettingsFilePath("QV", "Lanorama"))));
  auto slot = FindSchemeSlot(doc.schemes(), schemeName);
  if (!slot) {
    std::string names;
    for (const auto& scheme : doc.schemes()) {
      if (scheme) names += (names.empty() ? "\"" : ", \"") + scheme->name + "\"";
    }
    return Fail("no scheme named \"" + schemeName + "\"; the schemes are " + names);
  }
  doc.SelectScheme(*slot);
  const std::vector<int> columns = doc.RebuildColumns();
  // The scheme's own column unless another is named.
  int sortPosition = descending ? doc.scheme().scheme().defaultSortColumn : -1;
  if (!sortColumn.empty()) {
    sortPosition = -1;
    const int id = ColumnByHeader(sortColumn);
    for (size_t i = 0; i < columns.size(); ++i) {
      if (columns[i] == id) sortPosition = static_cast<int>(i);
    }
    if (sortPosition < 0) return Fail("the list of \"" + schemeName + "\" has no column \"" + sortColumn + "\"");
  }

  struct sigaction interrupt {};
  interrupt.sa_handler = OnInterrupt;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);
  if (!doc.StartSearch()) return Fail("cannot start the search: the system gives no thread for it");
  const bool ended = WaitStoppingOnInterrupt(doc);
  const bool stopped = !ended || doc.lastEnd() == SearchEnd::Stopped;
  if (!stopped && doc.lastEnd() == SearchEnd::NoComputers) return 2;
  if (!stopped && doc.lastEnd() != SearchEnd::Completed) return 1;

  if (sortPosition >= 0) doc.SortColumn(sortPosition, descending);

  std::vector<const FoundFile*> rows;
  doc.store().Read([&](const std::vector<FoundFile*>& index) { rows.assign(index.begin(), index.end()); });
  for (const FoundFile* r : rows) {
    std::string line;
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i) line += '\t';
      line += OneLineText(CellText(*r, columns[i]));
    }
    line += '\n';
    if (std::fputs(line.c_str(), stdout) == EOF) return Fail("cannot write the results: standard output is closed");
  }
  if (std::fflush(stdout) != 0) return Fail("cannot write the results: standard output is closed");
  observer.ShowSkipped(doc.skippedPlaces());
  if (stopped) {
    // A list cut short never takes the place of a whole one.
    if (!exportFile.empty()) Fail("the search was stopped: \"" + exportFile + "\" was left as it was");
    return kStoppedExit;
  }
  if (!exportFile.empty()) {
    ExportResult result = ExportList(rows, exportFile, exportFormat, {.smbLinks = smbLinks});
    if (!result.ok) return Fail(result.message);
  }
  return 0;
}

}  // namespace
