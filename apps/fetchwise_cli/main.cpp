// fetchwise-cli: the network copier on a terminal, on the same engine as its window.

#include <getopt.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "common/clock/Clock.h"
#include "common/fs/LocalFileSystem.h"
#include "common/fs/RoutingFileSystem.h"
#include "common/fs/SmbFileSystem.h"
#include "common/settings/UserCredentialStore.h"
#include "fetchwise/console/ConsoleCopyHost.h"
#include "fetchwise/engine/BufferLimit.h"
#include "common/fs/CopierFileSystem.h"
#include "fetchwise/engine/CopyEngine.h"
#include "fetchwise/engine/Sources.h"

namespace {

using namespace lan::fetchwise;

constexpr int kUsageError = 64;
constexpr int kInterrupted = 130;
constexpr int kInternalError = 70;

const char* const kHelp =
    "Usage: fetchwise-cli [options] [--] SOURCE...\n"
    "       fetchwise-cli [options] --source-text TEXT\n"
    "\n"
    "Copies files, folders and whole shares into one destination folder. Sources may be local\n"
    "paths, \\\\host\\share\\path, //host/share/path or smb://host/share/path; a share root\n"
    "(\\\\host\\share) lands in a folder named after the share. A file already partly at the\n"
    "destination is resumed behind what is there; one as long as the source is kept, a longer\n"
    "one is reported and left alone, and so is one that another copy is writing. A lost\n"
    "source is reopened until the reconnect limit runs out, less and less often; a refused or\n"
    "missing one is not asked again. Every source is tried; the failed ones are named at the end.\n"
    "\n"
    "  -d, --dest DIR          destination folder (default: the current folder)\n"
    "      --source-text TEXT  split TEXT into sources as the Source field does: blanks\n"
    "                          separate, \"...\" quotes, \\\\server\\share keeps its blanks\n"
    "      --buffer BYTES      bytes per chunk (default 1048576; 10485760 with --check), at\n"
    "                          most 1073741824 and a third of the memory available\n"
    "      --reconnect SEC     seconds a lost source is retried (default 300)\n"
    "      --check             re-read every chunk block by block until its readings agree\n"
    "      --check-cycles N    re-reads of every block before deciding (default 1)\n"
    "      --skip-unreadable   write zeros for a chunk that cannot be read and go on; the\n"
    "                          ranges are listed in NAME.skipped beside the file, and the\n"
    "                          next run re-reads them alone (a lost connection is waited\n"
    "                          for, never taken for an unreadable chunk)\n"
    "      --parts             copy the file's header followed by one piece of it\n"
    "      --header BYTES      header size for --parts (default 1024)\n"
    "      --part N            piece number for --parts, 1 to 65535 (default 1)\n"
    "      --part-size BYTES   piece size for --parts (default 104857600)\n"
    "      --credentials FILE  who to be on network paths: username =, password =, domain =\n"
    "                          lines (the format lanorama-cli reads); a plain file of\n"
    "                          your own, not a link, that nobody else may read or change\n"
    "                          (chmod 600). Without it, the credentials\n"
    "                          stored for Lanorama (desktop keyring or the user-only file).\n"
    "                          A share that refuses them is asked again as guest.\n"
    "      --verify            after each file, read the source and the copy whole and\n"
    "                          compare their CRC-32 (the CRC of the done line covers only\n"
    "                          the bytes of that run, less after a resume); a file already\n"
    "                          there by its length is verified too. A copy that differs is\n"
    "                          named among the files not copied (exit status 2)\n"
    "      --reget             with --parts: extend an existing piece instead of replacing it;\n"
    "                          without it an existing file of that name is replaced, even a\n"
    "                          longer one (the whole file, or a bigger piece)\n"
    "  -h, --help              show this text\n"
    "\n"
    "Finished log lines go to standard output; the running status line goes to standard error\n"
    "when that is a terminal. Ctrl+C aborts as the window's Abort button does.\n"
    "\n"
    "Exit status: 0 when every source was copied without error; otherwise the bitwise or of\n"
    "  2 read error (source unreadable or unreachable), 4 write error (destination),\n"
    "  8 folder listing incomplete, 16 chunks replaced by zeros;\n"
    "  130 when interrupted with nothing else wrong, 64 for a bad command line,\n"
    "  70 for an unexpected internal failure.\n";

CopyJob* theJob = nullptr;

extern "C" void OnInterrupt(int) {
  if (theJob != nullptr) theJob->running = false;  // lock-free atomic: safe in a handler
}

bool ParseNumber(const char* text, uint32_t min, uint32_t max, uint32_t& out) {
  errno = 0;
  char* end = nullptr;
  if (text == nullptr || *text == '\0' || *text == '-') return false;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < min || v > max) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "fetchwise-cli: %s\nTry 'fetchwise-cli --help'.\n", message.c_str());
  return kUsageError;
}

}  // namespace

static int Run(int argc, char** argv) {
  CopyJob job;
  PartSettings parts;
  bool bufferGiven = false;
  std::string sourceText;
  bool haveSourceText = false;
  std::string credentialsFile;

  enum { kSourceText = 1000, kBuffer, kReconnect, kCheck, kCycles, kSkip, kParts, kHeader, kPart,
         kPartSize, kReget, kCredentials, kVerify };
  static const option options[] = {
      {"dest", required_argument, nullptr, 'd'},
      {"source-text", required_argument, nullptr, kSourceText},
      {"buffer", required_argument, nullptr, kBuffer},
      {"reconnect", required_argument, nullptr, kReconnect},
      {"check", no_argument, nullptr, kCheck},
      {"check-cycles", required_argument, nullptr, kCycles},
      {"skip-unreadable", no_argument, nullptr, kSkip},
      {"parts", no_argument, nullptr, kParts},
      {"header", required_argument, nullptr, kHeader},
      {"part", required_argument, nullptr, kPart},
      {"part-size", required_argument, nullptr, kPartSize},
      {"reget", no_argument, nullptr, kReget},
      {"credentials", required_argument, nullptr, kCredentials},
      {"verify", no_argument, nullptr, kVerify},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  const uint32_t kMax = 0xFFFFFFFFu;
  int c;
  opterr = 0;
  while ((c = getopt_long(argc, argv, "+d:h", options, nullptr)) != -1) {
    switch (c) {
      case 'd': job.destination = optarg; break;
      case kSourceText: sourceText = optarg; haveSourceText = true; break;
      case kBuffer:
        if (!ParseNumber(optarg, 1, kMax, job.bufferSize)) return Usage("--buffer: Please enter a positive integer.");
        bufferGiven = true;
        break;
      case kReconnect:
        if (!ParseNumber(optarg, 0, kMax, job.reconnectLimit)) return Usage("--reconnect: Please enter a positive integer.");
        break;
      case kCheck: job.checkAfterCopy = true; break;
      case kCycles:
        if (!ParseNumber(optarg, 0, kMax, job.checkCycles)) return Usage("--check-cycles: Please enter a positive integer.");
        break;
      case kSkip: job.skipUnreadable = true; break;
      case kParts: parts.copyByParts = true; break;
      case kHeader:
        if (!ParseNumber(optarg, 0, kMax, parts.header)) return Usage("--header: Please enter a positive integer.");
        break;
      case kPart:
        if (!ParseNumber(optarg, 1, 65535, parts.partNumber)) return Usage("--part: Please enter an integer between 1 and 65535.");
        break;
      case kPartSize:
        if (!ParseNumber(optarg, 0, kMax, parts.partSize)) return Usage("--part-size: Please enter a positive integer.");
        break;
      case kReget: parts.reget = true; break;
      case kCredentials: credentialsFile = optarg; break;
      case kVerify: job.verify = true; break;
      case 'h': std::fputs(kHelp, stdout); return 0;
      default: return Usage(std::string("unknown or incomplete option '") + argv[optind - 1] + "'");
    }
  }
  if (job.checkAfterCopy && !bufferGiven) job.bufferSize = kCheckBufferSize;
  if (const uint32_t largest = LargestBuffer(); job.bufferSize > largest) {
    return Usage("--buffer: a buffer of " + std::to_string(job.bufferSize) +
                 " bytes cannot be had; please enter at most " + std::to_string(largest) + ".");
  }

  std::vector<std::string> sources(argv + optind, argv + argc);
  if (haveSourceText) {
    if (!sources.empty()) return Usage("give sources either as arguments or with --source-text");
    sources = ParseSources(sourceText);
  }
  if (sources.empty()) return Usage("no source given");

  std::optional<lan::SmbCredentials> user;
  std::string error;
  if (!credentialsFile.empty()) {
    user = lan::LoadCredentialsFile(credentialsFile, error);
    if (!user) return Usage("--credentials: " + error);
  } else {
    user = lan::LoadUserCredentials(error);
    if (!error.empty()) std::fprintf(stderr, "fetchwise-cli: stored credentials not used: %s\n", error.c_str());
  }

  ConsoleCopyHost host(parts);
  for (const std::string& s : sources) host.LogMessage(s + "\r\n");
  job.sources = sources;

  lan::CopierFileSystem files(user);
  CopyEngine engine(job, host, files.fs(), lan::SystemClock::Instance());

  theJob = &job;
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  job.running = true;
  job.threadFinished = false;
  engine.CopyThreadMain();
  const bool interrupted = !job.running;
  theJob = nullptr;
  if (job.jobFlags != 0) return job.jobFlags;
  return interrupted ? kInterrupted : 0;
}

int main(int argc, char** argv) {
  // A reader of our output that goes away (a closed pipe) ends nothing but its own output.
  signal(SIGPIPE, SIG_IGN);
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fetchwise-cli: internal failure: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "fetchwise-cli: internal failure\n");
  }
  return kInternalError;
}
