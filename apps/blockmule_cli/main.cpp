// blockmule-cli: the block copier on a terminal, on the same engine as its window.

#include <getopt.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "blockmule/console/ConsoleCopyUi.h"
#include "blockmule/engine/BlockCopier.h"
#include "common/clock/Clock.h"
#include "common/fs/CopierFileSystem.h"
#include "common/paths/Paths.h"
#include "common/settings/MemorySettingsStore.h"
#include "common/settings/UserCredentialStore.h"

namespace {

using namespace lan::blockmule;

const char* const kHelp =
    "Usage: blockmule-cli [--dir | --block [--header-kb H] [--block-kb S] [--block-n N]]\n"
    "                     [--buffer BYTES] [--reconnect-min M] [--no-compare] [--yes | --no]\n"
    "                     [--credentials FILE]\n"
    "                     SOURCE DEST\n"
    "\n"
    "Copies the file SOURCE to the file DEST, resuming behind what DEST already holds and\n"
    "closing DEST after every chunk, so that nothing written is ever lost.\n"
    "\n"
    "  --dir               copy the folder SOURCE into the folder DEST\n"
    "  --block             copy the first H KB of SOURCE, then block N of S KB behind them\n"
    "  --header-kb H       header size in kilobytes (default 1; 0: the block alone)\n"
    "  --block-kb S        block size in kilobytes (default 102400)\n"
    "  --block-n N         block number, from 0 (default 0)\n"
    "  --buffer BYTES      bytes per chunk, 1 to 1048576 (default 102400)\n"
    "  --reconnect-min M   minutes a lost source is retried (default 60)\n"
    "  --no-compare        do not compare the first 512 bytes before resuming\n"
    "  --yes, --no         the answer to every question (default: ask on the terminal;\n"
    "                      No when there is none)\n"
    "  --credentials FILE  who to be on network paths: username =, password =, domain =\n"
    "                      lines (the format lanorama-cli reads); a plain file of your\n"
    "                      own, not a link, that nobody else may read or change (chmod\n"
    "                      600). Without it, the credentials stored for\n"
    "                      Lanorama (desktop keyring or the user-only file). A share that\n"
    "                      refuses them is asked again as guest.\n"
    "  -h, --help          show this text\n"
    "\n"
    "A DEST that ends in a separator names a folder: the file is copied into it under SOURCE's\n"
    "name (an smb:// name with its %-escapes decoded). A copy never writes to its own SOURCE,\n"
    "and --dir refuses a DEST inside SOURCE or a SOURCE inside DEST.\n"
    "\n"
    "Messages are printed as \"caption: text\" lines on standard output; what the copy is doing\n"
    "(\"Read header\", \"Disconnect. Try reconnect...\", \"Connected...\") on standard error.\n"
    "SOURCE and DEST may be local paths or \\\\host\\share\\path, //host/share/path,\n"
    "smb://host/share/path.\n"
    "Exit status: 0 when the whole work was done, 1 otherwise (a directory copy that left any\n"
    "file behind included).\n";

BlockCopier* theCopier = nullptr;

extern "C" void OnInterrupt(int) {
  if (theCopier != nullptr) theCopier->state().halted = true;  // as the Stop button
}

bool Number(const char* text, uint32_t min, uint32_t max, uint32_t& out) {
  errno = 0;
  char* end = nullptr;
  if (text == nullptr || *text == '\0' || *text == '-') return false;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < min || v > max) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "blockmule-cli: %s\nTry 'blockmule-cli --help'.\n", message.c_str());
  return 1;
}

int Run(int argc, char** argv) {
  bool dir = false, block = false, compare = true;
  uint32_t header = 1, blockKB = 102400, blockN = 0, buffer = 102400, reconnect = 60;
  std::optional<bool> answer;
  std::string credentialsFile;
  enum { kDir = 1000, kBlock, kHeader, kBlockKB, kBlockN, kBuffer, kReconnect, kNoCompare, kYes, kNo,
         kCredentials };
  static const option options[] = {
      {"dir", no_argument, nullptr, kDir},           {"block", no_argument, nullptr, kBlock},
      {"header-kb", required_argument, nullptr, kHeader},
      {"block-kb", required_argument, nullptr, kBlockKB},
      {"block-n", required_argument, nullptr, kBlockN},
      {"buffer", required_argument, nullptr, kBuffer},
      {"reconnect-min", required_argument, nullptr, kReconnect},
      {"no-compare", no_argument, nullptr, kNoCompare},
      {"yes", no_argument, nullptr, kYes},           {"no", no_argument, nullptr, kNo},
      {"credentials", required_argument, nullptr, kCredentials},
      {"help", no_argument, nullptr, 'h'},           {nullptr, 0, nullptr, 0},
  };
  int c;
  opterr = 0;
  const uint32_t kMax = 0xFFFFFFFFu;
  while ((c = getopt_long(argc, argv, "h", options, nullptr)) != -1) {
    switch (c) {
      case kDir: dir = true; break;
      case kBlock: block = true; break;
      case kHeader: if (!Number(optarg, 0, kMax, header)) return Usage("--header-kb must be a whole number from 0 to 4294967295"); break;
      case kBlockKB: if (!Number(optarg, 1, kMax, blockKB)) return Usage("--block-kb must be a whole number from 1 to 4294967295"); break;
      case kBlockN: if (!Number(optarg, 0, kMax, blockN)) return Usage("--block-n must be a whole number from 0 to 4294967295"); break;
      case kBuffer: if (!Number(optarg, 1, 1048576, buffer)) return Usage("--buffer must be between 1 and 1048576"); break;
      case kReconnect: if (!Number(optarg, 0, 432000, reconnect)) return Usage("--reconnect-min must be between 0 and 432000"); break;
      case kNoCompare: compare = false; break;
      case kYes: answer = true; break;
      case kNo: answer = false; break;
      case kCredentials: credentialsFile = optarg; break;
      case 'h': std::fputs(kHelp, stdout); return 0;
      default: return Usage(std::string("unknown or incomplete option '") + argv[optind - 1] + "'");
    }
  }
  if (dir && block) return Usage("--dir and --block do not go together");
  if (argc - optind != 2) return Usage("give SOURCE and DEST");
  std::string source = argv[optind], dest = argv[optind + 1];
  if (source.empty()) return Usage("SOURCE is empty");
  if (dest.empty()) return Usage("DEST is empty");
  // A file copied into a folder takes its source's name, as the window's "Select Destination".
  if (!dir && (dest.back() == '/' || (dest.back() == '\\' && lan::IsNetworkPath(dest)))) {
    std::optional<std::string> into = DestinationIn(dest, source);
    if (!into) return Usage(kBadSourceNameMessage + source);
    dest = *into;
  }

  // Who we are on network paths, as the window: these credentials, then guest.
  std::optional<lan::SmbCredentials> user;
  std::string error;
  if (!credentialsFile.empty()) {
    user = lan::LoadCredentialsFile(credentialsFile, error);
    if (!user) return Usage("--credentials: " + error);
  } else {
    user = lan::LoadUserCredentials(error);
    if (!error.empty()) std::fprintf(stderr, "blockmule-cli: stored credentials not used: %s\n", error.c_str());
  }

  lan::MemorySettingsStore store;  // the console keeps no history and no stored settings
  CopierSettings settings;
  PathHistory sources, dests;
  if (auto failure = settings.Load(store, sources, dests)) return Usage(*failure);
  settings.compareBeginnings = compare;
  settings.reconnectMinutes = reconnect;
  settings.bringToFront = false;
  if (!settings.ApplyBufferSize(buffer)) return Usage(kNoBufferMemoryTrySmaller);

  ConsoleCopyUi ui(answer);
  lan::CopierFileSystem files(user);
  BlockCopier copier(ui, files.fs(), lan::SystemClock::Instance(), store, settings, sources, dests);
  copier.state().sourcePath = source;
  copier.state().destPath = dest;
  copier.state().directoryMode = dir;
  copier.state().blockMode = block;
  copier.headerKBField = header;
  copier.blockKBField = blockKB;
  copier.blockNumberField = blockN;

  theCopier = &copier;
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  const int result = copier.OnCopy();
  theCopier = nullptr;
  if (isatty(2)) std::fputs("\r\x1b[K", stderr);
  return result == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe on standard output is a write error of that line, not the end of a copy.
  signal(SIGPIPE, SIG_IGN);
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {  // the last resort: nothing may end the program unsaid
    std::fprintf(stderr, "blockmule-cli: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "blockmule-cli: unexpected failure\n");
  }
  return 1;
}
