#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "common/fs/LocalFileSystem.h"
#include "common/net/SmbNetwork.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

extern "C" char** environ;

namespace lan::test {
namespace {

TEST(LanoramaCli, SearchesAFolderNetworkSortsAndExports) {
  TempDir net;
  for (auto [path, size] : std::vector<std::pair<std::string, off_t>>{
           {"PC1/Films/b.avi", 300'000'000}, {"PC1/Films/a.avi", 200'000'000}, {"PC2/Video/c.avi", 250'000'000}}) {
    WriteLocalFile(net / path, "");
    ASSERT_EQ(::truncate((net / path).c_str(), size), 0);
  }
  ProgramOutput bySize = RunProgram({LANORAMA_CLI, "--network-folder", net.path(), "--scheme", "Film", "--sort",
                                     "Size", "--descending", "--export", net / "list.m3u"});
  EXPECT_EQ(bySize.exitCode, 0);
  EXPECT_EQ(Lines(bySize.out), (std::vector<std::string>{"b\tFilms\t300000000\t\\\\PC1\\Films\\b.avi",
                                                         "c\tVideo\t250000000\t\\\\PC2\\Video\\c.avi",
                                                         "a\tFilms\t200000000\t\\\\PC1\\Films\\a.avi"}));
  EXPECT_EQ(ReadLocalFile(net / "list.m3u"),
            "#EXTM3U\r\n\\\\PC1\\Films\\b.avi\r\n\\\\PC2\\Video\\c.avi\r\n\\\\PC1\\Films\\a.avi\r\n");

  EXPECT_EQ(RunProgram({LANORAMA_CLI, "--network-folder", net.path(), "--scheme", "Nope"}).exitCode, 1);
  EXPECT_EQ(RunProgram({LANORAMA_CLI, "--network-folder", net.path(), "--sort", "Size"}).exitCode, 1)
      << "a share list has no Size column";
  TempDir empty;
  EXPECT_EQ(RunProgram({LANORAMA_CLI, "--network-folder", empty.path()}).exitCode, 2);
  EXPECT_EQ(RunProgram({LANORAMA_CLI, "--range", "not-a-range"}).exitCode, 1);
}


class LanoramaCliOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto [path, size] : std::vector<std::pair<std::string, off_t>>{
             {"PC1/Films/b.avi", 300'000'000}, {"PC1/Films/a.avi", 200'000'000}, {"PC2/Video/c.avi", 250'000'000}}) {
      WriteLocalFile(net / path, "");
      ASSERT_EQ(::truncate((net / path).c_str(), size), 0);
    }
  }
  std::vector<std::string> Names(std::vector<std::string> extra) {
    std::vector<std::string> argv = {LANORAMA_CLI, "--network-folder", net.path(), "--scheme", "Film"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ProgramOutput r = RunProgram(argv);
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> names;
    for (const std::string& line : Lines(r.out)) names.push_back(line.substr(0, line.find('\t')));
    return names;
  }
  TempDir net;
};

TEST_F(LanoramaCliOptions, SortAndDescendingMeanWhatTheySay) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> names;
  };
  const std::vector<std::string> up = {"a", "b", "c"}, down = {"c", "b", "a"};
  const Case cases[] = {
      {{}, up},
      {{"--sort", "File Name"}, up},
      {{"--sort", "File Name", "--descending"}, down},
      {{"--descending", "--sort", "File Name"}, down},
      {{"--descending"}, down},
      {{"--sort", "Size"}, {"a", "c", "b"}},
      {{"--sort", "Size", "--descending"}, {"b", "c", "a"}},
      {{"--sort", "Full Name"}, {"a", "b", "c"}},
      {{"--sort", "Full Name", "--descending"}, {"c", "b", "a"}},
      {{"--sort", "Last Folder"}, {"a", "b", "c"}},
      {{"--sort", "Last Folder", "--descending"}, {"c", "b", "a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(c.args), c.names) << ::testing::PrintToString(c.args);
}

TEST(LanoramaCli, RemoteNamesWithControlCharactersStayOneRowAndNeverReachTheTerminal) {
  TempDir net;
  const std::vector<std::string> names = {"line\nbreak", "tab\there", "esc\x1b[2Jclear", "cr\rhere", "del\x7f",
                                          "csi\xC2\x9B" "31m", "raw\xFF" "byte", "sep\xE2\x80\xA8" "x",
                                          "rlo\u202Eiva.exe"};
  for (const std::string& n : names) {
    WriteLocalFile(net / "PC1/Films/" + n + ".avi", "");
    ASSERT_EQ(::truncate((net / "PC1/Films/" + n + ".avi").c_str(), 150'000'000), 0);
  }
  // A share whose own name would set the terminal's title.
  WriteLocalFile(net / "PC1/Film\x1b]0;owned\x07s/z.avi", "");
  ASSERT_EQ(::truncate((net / "PC1/Film\x1b]0;owned\x07s/z.avi").c_str(), 150'000'000), 0);
  ProgramOutput r = RunProgram({LANORAMA_CLI, "--network-folder", net.path(), "--scheme", "Film",
                                "--export", net / "list.dsk"});
  EXPECT_EQ(r.exitCode, 0);
  const std::vector<std::string> rows = Lines(r.out);
  ASSERT_EQ(rows.size(), names.size() + 1) << r.out;
  for (const std::string& row : rows) {
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 3) << row;
    EXPECT_TRUE(std::none_of(row.begin(), row.end(), [](char c) {
      return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
    })) << row;
    EXPECT_EQ(row.find("\xC2\x9B"), std::string::npos);
    EXPECT_EQ(row.find("\u202E"), std::string::npos);
  }
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      "rlo\uFFFDiva.exe\tFilms\t150000000\t\\\\PC1\\Films\\rlo\uFFFDiva.exe.avi"),
            rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "line␊break\tFilms\t150000000\t\\\\PC1\\Films\\line␊break.avi"),
            rows.end());
  const std::string dsk = ReadLocalFile(net / "list.dsk");
  EXPECT_EQ(std::count(dsk.begin(), dsk.end(), '\n'), static_cast<long>(names.size() + 1));
}

// Runs the program with its standard output on a pipe that nobody reads any more; the exit
// status, or 128 + the signal that ended it.
int RunIntoClosedPipe(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  close(fds[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(LanoramaCli, AReaderThatWentAwayIsAnErrorNotASignal) {
  TempDir net;
  WriteLocalFile(net / "PC1/Films/a.avi", "");
  ASSERT_EQ(::truncate((net / "PC1/Films/a.avi").c_str(), 150'000'000), 0);
  EXPECT_EQ(RunIntoClosedPipe({LANORAMA_CLI, "--network-folder", net.path(), "--scheme", "Film"}), 1);
}

// --credentials takes the rule of the stored file: a link to a good file is refused by name.
TEST(LanoramaCli, ACredentialsFileNamedThroughALinkIsRefused) {
  TempDir dir;
  WriteLocalFile(dir / "PC1/Films/a.avi", "");
  WriteLocalFile(dir / "creds", "username = anna\npassword = secretpw\n");
  ASSERT_EQ(::chmod((dir / "creds").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / "creds", dir / "link");
  EXPECT_EQ(RunProgram({LANORAMA_CLI, "--network-folder", dir.path(), "--credentials", dir / "link"}).exitCode, 1);
  EXPECT_EQ(RunProgram({LANORAMA_CLI, "--network-folder", dir.path(), "--credentials", dir / "creds"}).exitCode, 0);
}

TEST(LanoramaCli, ValuesThatCannotBeHadAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--range", "0.0.0.0/0"},
      {"--range", "10.0.0.0/8"},
      {"--range", "10.0.0.0/15"},
      {"--range", "10.0.0.9-10.0.0.1"},
      {"--range", "10.0.0.0-10.2.0.0"},
      {"--range", "10.0.0.0/99999999999999999999"},
      {"--range", "10.0.0.0/"},
      {"--range", "127.1.0.0/16", "--range", "127.2.0.0/16"},
      {"--range", "127.1.0.0-127.1.200.0", "--range", "127.2.0.0-127.2.200.0"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> argv = {LANORAMA_CLI, "--no-discovery"};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(RunProgram(argv).exitCode, 1) << ::testing::PrintToString(args);
  }
  std::string error;
  EXPECT_TRUE(SmbNetwork::ExpandRange("10.0.0.0/8", &error).empty());
  EXPECT_NE(error.find("16777214 addresses"), std::string::npos) << error;
  EXPECT_EQ(SmbNetwork::ExpandRange("10.0.0.0/16").size(), 65534u);
}

// The list goes to --export FILE whole or not at all, checked before the search where it can be.
TEST(LanoramaCli, AnExportTargetKeepsWhatItHeldUnlessTheWholeListTakesItsPlace) {
  namespace fs = std::filesystem;
  TempDir net;
  WriteLocalFile(net / "hosts/PC1/Films/a.avi", "");
  ASSERT_EQ(::truncate((net / "hosts/PC1/Films/a.avi").c_str(), 150'000'000), 0);
  const std::string old = "the old list";
  struct Case {
    std::string what;
    std::function<void(const std::string& target)> make;
    std::vector<std::string> extra;
    rlim_t diskLeft;  // 0: no limit
    int exitCode;
  };
  const Case cases[] = {
      {"a file, a refused format", [&](const std::string& t) { WriteLocalFile(t, old); }, {"--format", "9"}, 0, 1},
      {"a file, a full disk", [&](const std::string& t) { WriteLocalFile(t, old); }, {}, 10, 1},
      {"a pipe", [](const std::string& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); }, {}, 0, 1},
      {"a folder", [](const std::string& t) { fs::create_directory(t); }, {}, 0, 1},
      {"a link to a file", [&](const std::string& t) { WriteLocalFile(net / "elsewhere", old); fs::create_symlink(net / "elsewhere", t); },
       {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir out;
    const std::string target = out / "list.m3u";
    c.make(target);
    const fs::file_type before = fs::symlink_status(target).type();
    std::vector<std::string> argv = {LANORAMA_CLI, "--network-folder", net / "hosts", "--scheme", "Film", "--export", target};
    argv.insert(argv.end(), c.extra.begin(), c.extra.end());
    ProgramOutput r;
    if (c.diskLeft != 0) {
      // Inherited by the program: its writes past the limit fail (EFBIG) instead of ending it.
      struct rlimit saved {};
      getrlimit(RLIMIT_FSIZE, &saved);
      struct rlimit small = saved;
      small.rlim_cur = c.diskLeft;
      const auto handler = std::signal(SIGXFSZ, SIG_IGN);
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
      r = RunProgram(argv);
      setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, handler);
    } else {
      r = RunProgram(argv);
    }
    EXPECT_EQ(r.exitCode, c.exitCode);
    if (c.exitCode == 0) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << "the link itself is replaced";
      EXPECT_EQ(ReadLocalFile(target), "#EXTM3U\r\n\\\\PC1\\Films\\a.avi\r\n");
      EXPECT_EQ(ReadLocalFile(net / "elsewhere"), old) << "nothing is written through the link";
    } else {
      EXPECT_EQ(fs::symlink_status(target).type(), before);
      if (before == fs::file_type::regular) EXPECT_EQ(ReadLocalFile(target), old);
    }
    size_t left = 0;
    for (const auto& e : fs::directory_iterator(out.path())) left += e.path().filename() == "list.m3u" ? 0 : 1;
    EXPECT_EQ(left, 0u) << "nothing half-written beside it";
    fs::remove(net / "elsewhere");
  }
}

}  // namespace
}  // namespace lan::test
