#include <gtest/gtest.h>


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

}  // namespace
}  // namespace lan::test
