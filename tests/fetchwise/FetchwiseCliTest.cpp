#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/RefusedCredentialsFiles.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace lan::test {
namespace {

TEST(FetchwiseCli, PrintsTheFinishedLogLinesAndExitsWithTheJobsFlags) {
  TempDir dir;
  WriteLocalFile(dir / "src/a b.avi", "12345");
  WriteLocalFile(dir / "dst/.keep", "");  // the destination folder exists
  ProgramOutput ok = RunProgram({FETCHWISE_CLI, "-d", dir / "dst", "--source-text",
                                 "\"" + (dir / "src/a b.avi") + "\""});
  EXPECT_EQ(ok.exitCode, 0);
  const auto lines = Lines(ok.out);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], dir / "src/a b.avi") << "the sources come first, as the log lists them";
  EXPECT_EQ(lines[1], "buf_size = 1048576 bytes");
  EXPECT_EQ(lines[3], "total size = 5 bytes,    0 mb, destination : " + (dir / "dst"));
  EXPECT_EQ(lines.back(), "succesfully copyed");
  EXPECT_EQ(ReadLocalFile(dir / "dst/a b.avi"), "12345");

  ProgramOutput missing = RunProgram({FETCHWISE_CLI, "--reconnect", "0", "-d", dir / "dst", dir / "nope"});
  EXPECT_EQ(missing.exitCode, 2) << "RESULT_READ_ERROR";
  EXPECT_EQ(Lines(missing.out).back(), "connection failed, error = 2 ");

  EXPECT_EQ(RunProgram({FETCHWISE_CLI, "--part", "0", dir / "x"}).exitCode, 64);
  EXPECT_EQ(RunProgram({FETCHWISE_CLI}).exitCode, 64);
  ProgramOutput help = RunProgram({FETCHWISE_CLI, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--skip-unreadable"), std::string::npos);
}

TEST(FetchwiseCli, RefusesValuesThatCannotBeHadWithAMessage) {
  TempDir dir;
  WriteLocalFile(dir / "src/a.avi", "12345");
  for (const char* buffer : {"4294967295", "4294967296", "18446744073709551615", "18446744073709551616",
                             "2147483648", "1073741825", "0", "-1", ""}) {
    SCOPED_TRACE(buffer);
    ProgramOutput p = RunProgram({FETCHWISE_CLI, "--buffer", buffer, "-d", dir / "dst", dir / "src/a.avi"});
    EXPECT_EQ(p.exitCode, 64) << "a usage error, not a crash";
    EXPECT_EQ(p.out.find("buf_size"), std::string::npos) << "the job did not start";
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "dst/a.avi"));
  ProgramOutput ok = RunProgram({FETCHWISE_CLI, "--buffer", "1024", "-d", dir / "dst", dir / "src/a.avi"});
  EXPECT_EQ(ok.exitCode, 0);
}

TEST(FetchwiseCli, HelpSaysThatPartsWithoutReGetReplaceALongerFile) {
  ProgramOutput help = RunProgram({FETCHWISE_CLI, "--help"});
  EXPECT_NE(help.out.find("without it an existing file of that name is replaced, even a\n"
                          "                          longer one"), std::string::npos);
}

TEST(FetchwiseCli, AReaderThatGoesAwayDoesNotKillTheCopy) {
  TempDir dir;
  WriteLocalFile(dir / "src/a.avi", "12345");
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // nobody reads the output
  const std::string dest = dir / "dst", source = dir / "src/a.avi";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::execl(FETCHWISE_CLI, FETCHWISE_CLI, "-d", dest.c_str(), source.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadLocalFile(dir / "dst/a.avi"), "12345") << "the copy went on";
}

TEST(FetchwiseCli, TakesACredentialsFileOnlyWhenNoOneElseMayReadIt) {
  TempDir dir;
  WriteLocalFile(dir / "src/a.avi", "12345");
  const std::string text = "username = lanuser\npassword = p%\"ss word\ndomain = WORK\n";
  for (const RefusedCredentialsFile& refused : RefusedCredentialsFiles()) {
    SCOPED_TRACE(refused.what);
    TempDir creds;
    ASSERT_TRUE(refused.make(creds / "creds", text));
    const InterruptedRun r = RunProgramInterrupting(
        {FETCHWISE_CLI, "--credentials", creds / "creds", "-d", dir / "dst", dir / "src/a.avi"}, "");
    EXPECT_EQ(r.exitCode, 64);
    EXPECT_EQ(r.out, "") << "nothing copied";
    EXPECT_NE(r.err.find(refused.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ss word"), std::string::npos) << "the password never shown: " << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "dst/a.avi"));
  }
  WriteLocalFile(dir / "creds", text);
  ::chmod((dir / "creds").c_str(), 0600);
  ProgramOutput ok = RunProgram({FETCHWISE_CLI, "--credentials", dir / "creds", "-d", dir / "dst",
                                 dir / "src/a.avi"});
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(ok.out.find("ss word"), std::string::npos);
  EXPECT_EQ(RunProgram({FETCHWISE_CLI, "--credentials", dir / "missing", dir / "src/a.avi"}).exitCode, 64);
  EXPECT_EQ(RunProgram({FETCHWISE_CLI, "--credentials"}).exitCode, 64);
}

}  // namespace
}  // namespace lan::test
