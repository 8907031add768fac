// The password of a credentialed run shows up nowhere but where the user put it: not on standard
// output or error, not in an export, a copied folder, a settings or config folder or anything else
// the programs write, not in the listing helper's command line or environment while it runs.
// Every program of the suite runs against the real test network as a user with a password of its
// own, whose core (kNeedle) survives percent-encoding, quoting and markup escapes, so that an
// encoded copy is caught as well as a plain one.

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/TempDir.h"
#include "tests/support/TestNet.h"

extern char** environ;

namespace lan::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUser = "vaultuser";       // tests/net/testnet.json, FILMBOX
constexpr const char* kNeedle = "Qx9vaultZk";    // the core of that user's password

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text, fs::perms perms) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

// A process's parent, from /proc/PID/stat (the command name may hold blanks and parentheses).
int ParentOf(int pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  char state = 0;
  int parent = -1;
  rest >> state >> parent;
  return parent;
}

std::set<int> DescendantsOf(int root) {
  std::map<int, int> parents;
  if (DIR* dir = opendir("/proc")) {
    while (dirent* e = readdir(dir)) {
      const int pid = std::atoi(e->d_name);
      if (pid > 0) parents[pid] = ParentOf(pid);
    }
    closedir(dir);
  }
  std::set<int> found;
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parents) {
      if ((parent == root || found.count(parent) != 0) && found.insert(pid).second) grew = true;
    }
  }
  return found;
}

struct WatchedRun {
  int exitCode = -1;
  int helpersSeen = 0;        // lanorama-smb-lister processes seen while the run went on
  std::string processTexts;   // the command lines and environments of the program and its children
};

// Runs a program with its output in `dir`/stdout and `dir`/stderr and HOME, the XDG folders and
// TMPDIR inside `dir`, no session bus (no desktop keyring); reads the command line and environment
// of every process it starts while they run.
WatchedRun RunWatched(const std::vector<std::string>& argv, const fs::path& dir,
                      const std::vector<std::string>& extraEnvironment) {
  const fs::path home = dir / "home";
  for (const char* sub : {"home/.config", "home/.cache", "home/.local/share", "tmp"}) fs::create_directories(dir / sub);
  fs::permissions(dir / "tmp", fs::perms::owner_all);  // as a runtime folder must be
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var(*e);
    const std::string name = var.substr(0, var.find('='));
    if (name == "HOME" || name.rfind("XDG_", 0) == 0 || name == "TMPDIR" || name == "DBUS_SESSION_BUS_ADDRESS") continue;
    environment.push_back(var);
  }
  environment.push_back("HOME=" + home.string());
  environment.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
  environment.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
  environment.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
  environment.push_back("XDG_RUNTIME_DIR=" + (dir / "tmp").string());
  environment.push_back("TMPDIR=" + (dir / "tmp").string());
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());

  std::vector<char*> args, env;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  WatchedRun run;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return run;
  }
  std::set<int> helpers;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << argv[0] << " did not end within 120 s";
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::set<int> watched = DescendantsOf(pid);
    watched.insert(pid);
    for (int p : watched) {
      const std::string proc = "/proc/" + std::to_string(p);
      const std::string cmdline = ReadAll(proc + "/cmdline");
      run.processTexts += cmdline + "\n" + ReadAll(proc + "/environ") + "\n";
      if (cmdline.find("lanorama-smb-lister") != std::string::npos) helpers.insert(p);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.helpersSeen = static_cast<int>(helpers.size());
  return run;
}

TEST(SecretsNet, NoOutputOfACredentialedRunHoldsThePassword) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  const std::string password = net.Password("FILMBOX", kUser).value_or("");
  ASSERT_NE(password.find(kNeedle), std::string::npos) << "the test network's " << kUser << " has another password";
  const std::string filmbox = net.Host("FILMBOX").address;
  const std::string secret = "\\\\" + filmbox + "\\private\\secret.txt";
  const std::string nowhere = "127.0.0.9";  // no host there: connections are refused

  TempDir temp;
  const fs::path root(temp.path());
  const fs::path credentials = root / "credentials";  // the one place the password may be
  WriteFile(credentials, std::string("username = ") + kUser + "\npassword = " + password + "\n", fs::perms::owner_read | fs::perms::owner_write);

  struct Case {
    const char* what;
    std::vector<std::string> argv;  // {out}: the run's own output folder; {cred}: the credentials file
    std::vector<std::string> environment;
    bool succeeds;
    bool startsHelpers;
    const char* madeFile;  // under {out}, what a successful run leaves
    bool storedCredentials = false;  // the user's stored credentials (in the run's config folder)
  };
  const Case cases[] = {
      {"lanorama-cli, a search with an HTML export",
       {LANORAMA_CLI, "--no-discovery", "--host", filmbox, "--host", nowhere, "--scheme", "Film", "--credentials",
        "{cred}", "--export", "{out}/films.htm"},
       {}, true, true, "films.htm"},
      {"lanorama-cli, the shares as a DiskDir list",
       {LANORAMA_CLI, "--no-discovery", "--host", filmbox, "--scheme", "All Sharing", "--credentials", "{cred}",
        "--export", "{out}/shares.dsk"},
       {}, true, true, "shares.dsk"},
      {"the Lanorama window, a search with --credentials and its settings saved",
       {LANORAMA_WINDOW, "--no-discovery", "--host", filmbox, "--credentials", "{cred}"},
       {"QT_QPA_PLATFORM=offscreen", "LANORAMA_SNAPSHOT={out}/window.png", "LANORAMA_SNAPSHOT_SCHEME=Film"},
       true, true, "window.png"},
      {"fetchwise-cli --credentials, a file of the user's share",
       {FETCHWISE_CLI, "--credentials", "{cred}", "-d", "{out}/copy", secret}, {}, true, false, "copy/secret.txt"},
      {"fetchwise-cli, the stored credentials",
       {FETCHWISE_CLI, "-d", "{out}/copy", secret}, {}, true, false, "copy/secret.txt", true},
      {"fetchwise-cli --credentials, a share that is not there",
       // a source that cannot be opened is otherwise retried for the default 300 s
       {FETCHWISE_CLI, "--reconnect", "1", "--credentials", "{cred}", "-d", "{out}/copy", "\\\\" + filmbox + "\\nosuchshare\\x.avi"},
       {}, false, false, nullptr},
      {"fetchwise-cli --credentials, a host that is not there",
       {FETCHWISE_CLI, "--reconnect", "1", "--credentials", "{cred}", "-d", "{out}/copy", "\\\\" + nowhere + "\\films\\x.avi"},
       {}, false, false, nullptr},
      {"blockmule-cli --credentials, a file of the user's share",
       {BLOCKMULE_CLI, "--credentials", "{cred}", secret, "{out}/secret.txt"}, {}, true, false, "secret.txt"},
      {"blockmule-cli, the stored credentials",
       {BLOCKMULE_CLI, secret, "{out}/secret.txt"}, {}, true, false, "secret.txt", true},
      {"blockmule-cli --credentials, a share that is not there",
       {BLOCKMULE_CLI, "--credentials", "{cred}", "\\\\" + filmbox + "\\nosuchshare\\x.avi", "{out}/x.avi"},
       {}, false, false, nullptr},
  };

  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = root / ("run" + std::to_string(++number));
    const fs::path out = dir / "out";
    fs::create_directories(out);
    auto fill = [&](std::string s) {
      for (const auto& [key, value] : {std::pair<std::string, std::string>{"{out}", out.string()}, {"{cred}", credentials.string()}}) {
        for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
      }
      return s;
    };
    std::vector<std::string> argv, environment;
    for (const auto& a : c.argv) argv.push_back(fill(a));
    for (const auto& e : c.environment) environment.push_back(fill(e));
    const fs::path store = dir / "home/.config/lansuite/smb-credentials";
    if (c.storedCredentials) {
      fs::create_directories(store.parent_path());
      fs::permissions(store.parent_path(), fs::perms::owner_all);
      WriteFile(store, ReadAll(credentials), fs::perms::owner_read | fs::perms::owner_write);
    }

    const WatchedRun run = RunWatched(argv, dir, environment);
    const std::string stderrText = ReadAll(dir / "stderr");
    EXPECT_EQ(run.exitCode == 0, c.succeeds) << "exit " << run.exitCode << "\n" << stderrText;
    if (c.madeFile != nullptr) {
      EXPECT_TRUE(fs::exists(out / c.madeFile)) << c.madeFile << "\n" << stderrText;
    }
    // Otherwise the look at the helper's command line and environment would prove nothing.
    if (c.startsHelpers) {
      EXPECT_GT(run.helpersSeen, 0) << "no listing helper was seen running";
    }

    EXPECT_EQ(run.processTexts.find(kNeedle), std::string::npos) << "a command line or environment";
    // Everything the run wrote: stdout, stderr, exports, copies, settings, config, caches, logs.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file() || (c.storedCredentials && entry.path() == store)) continue;
      EXPECT_EQ(ReadAll(entry.path()).find(kNeedle), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace lan::test
