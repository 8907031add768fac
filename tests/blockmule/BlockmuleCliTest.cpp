// blockmule-cli as a program: its refusals, exit codes, and what it tells on standard error.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/RefusedCredentialsFiles.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace lan::test {
namespace {

struct CliRun {
  int exitCode = -1;  // 128 + the signal when one ended it
  std::string out, err;
};

// Runs blockmule-cli with both outputs collected, or with standard output a pipe nobody reads.
CliRun RunCli(std::vector<std::string> args, bool stdoutClosed = false) {
  args.insert(args.begin(), BLOCKMULE_CLI);
  CliRun result;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return result;
  if (stdoutClosed) close(out[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  auto drain = [](int fd, std::string& into) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) into.append(buf, static_cast<size_t>(n));
    close(fd);
  };
  if (rc == 0) {
    if (!stdoutClosed) drain(out[0], result.out);
    drain(err[0], result.err);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return result;
}

class BlockmuleCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content.assign(200'000, '\0');
    uint32_t x = 7;
    for (auto& c : content) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    WriteLocalFile(src, content);
  }
  TempDir dir;
  std::string src = dir / "x.bin";
  std::string dst = dir / "y.bin";
  std::string content;
};

// Values no copy can have, or paths that would harm the source, end with a message and exit 1;
// nothing is written and the source stays whole.
TEST_F(BlockmuleCliTest, RefusalsSayWhyAndExitOne) {
  struct Case {
    std::vector<std::string> args;
    std::string says;  // on standard output or standard error
  };
  const Case cases[] = {
      {{"--yes", src, src}, "один и тот же файл"},
      {{"--block", src, src}, "один и тот же файл"},
      {{"--block", "--yes", src, dir / "./x.bin"}, "один и тот же файл"},
      {{"--buffer", "4294967295", src, dst}, "--buffer"},
      {{"--buffer", "0", src, dst}, "--buffer"},
      {{"--buffer", "99999999999999999999999", src, dst}, "--buffer"},
      {{"--block-n", "4294967296", "--block", src, dst}, "--block-n"},
      {{"--block-kb", "-1", "--block", src, dst}, "--block-kb"},
      {{"--header-kb", "1e3", "--block", src, dst}, "--header-kb"},
      {{"--reconnect-min", "432001", src, dst}, "--reconnect-min"},
      {{"--block", "--block-kb", "2147483648", "--block-n", "8388608", src, dst}, "неверные размер блока"},
      {{"--block", "--block-kb", "4294967295", "--block-n", "4294967295", "--header-kb", "4294967295", src, dst},
       "неверные размер блока"},
      {{"", dst}, "SOURCE"},
      {{src, ""}, "DEST"},
      {{"--dir", src, ""}, "DEST"},
      {{"--dir", dir / "sub/..", dir / "out"}, "по имени"},
      {{"--dir", dir.path(), dir / "out"}, "внутри"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += "'" + a + "' ";
    SCOPED_TRACE(line);
    std::filesystem::create_directories(dir / "sub");
    CliRun r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(std::filesystem::exists(dst));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    EXPECT_TRUE(ReadLocalFile(src) == content);
  }
}

// A credentials file it must not trust is refused before anything is read or written, with the
// reason and never with what the file holds.
TEST_F(BlockmuleCliTest, ACredentialsFileItMustNotTrustIsRefused) {
  const std::string password = "p%\"ss word";
  for (const RefusedCredentialsFile& refused : RefusedCredentialsFiles()) {
    SCOPED_TRACE(refused.what);
    TempDir creds;
    ASSERT_TRUE(refused.make(creds / "creds", "username = lanuser\npassword = " + password + "\n"));
    const CliRun r = RunCli({"--credentials", creds / "creds", src, dst});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("--credentials: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(refused.reason), std::string::npos) << r.err;
    EXPECT_EQ((r.out + r.err).find(password), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(std::filesystem::exists(dst));
  }
}

// A reader that went away (standard output a closed pipe) does not kill the program.
TEST_F(BlockmuleCliTest, AClosedOutputIsNoDeath) {
  CliRun r = RunCli({dir / "missing.bin", dst}, /*stdoutClosed=*/true);
  EXPECT_EQ(r.exitCode, 1) << r.err;
}

// What the copy is doing shows on standard error, as the window's caption would.
TEST_F(BlockmuleCliTest, CaptionsShowOnStandardError) {
  CliRun block = RunCli({"--block", "--header-kb", "1", "--block-kb", "4", src, dst});
  EXPECT_EQ(block.exitCode, 0) << block.out << block.err;
  EXPECT_NE(block.err.find("Read header\n"), std::string::npos) << block.err;
  WriteLocalFile(dir / "tree/a.bin", "a");
  CliRun tree = RunCli({"--dir", dir / "tree", dir / "copy"});
  EXPECT_EQ(tree.exitCode, 0) << tree.out << tree.err;
  EXPECT_NE(tree.err.find("Scaninng subdirectories. Please wait...\n"), std::string::npos) << tree.err;
}

// A tree with a file that cannot be read: named, the summary says so, the exit code too.
TEST_F(BlockmuleCliTest, ADirectoryCopyThatLeftAFileBehindExitsOne) {
  WriteLocalFile(dir / "tree/a.bin", "a");
  ASSERT_EQ(symlink("nowhere", (dir / "tree/lost.bin").c_str()), 0);
  CliRun r = RunCli({"--dir", "--yes", dir / "tree", dir / "copy"});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.out.find(dir / "tree/lost.bin"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Не все файлы скопированы."), std::string::npos) << r.out;
}

// A DEST that ends in a separator is a folder: the file lands in it under its own name.
TEST_F(BlockmuleCliTest, AFolderDestinationTakesTheSourcesName) {
  std::filesystem::create_directories(dir / "into");
  CliRun r = RunCli({src, dir / "into/"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(ReadLocalFile(dir / "into/x.bin") == content);
}

}  // namespace
}  // namespace lan::test
