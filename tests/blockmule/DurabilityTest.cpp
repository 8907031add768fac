#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/fs/LocalFileSystem.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace lan::test {
namespace {

// blockmule-cli killed outright in the middle of a copy: what it wrote is an exact prefix of
// what it copies, and a second run completes it.
class Durability : public ::testing::Test {
 protected:
  void SetUp() override {
    content.resize(64 << 20);
    uint32_t x = 12345;
    for (auto& c : content) {
      x = x * 1103515245u + 12345u;
      c = static_cast<char>(x >> 24);
    }
    WriteLocalFile(src, content);
  }
  // Starts the copy and kills it once the destination holds some, but not all, of it.
  void KillMidway(const std::vector<std::string>& argv, size_t total) {
    const int pid = SpawnProgram(argv);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 2000; ++i) {
      auto st = LocalFileSystem::Instance().Status(dst);
      if (st.ok() && st.value.size > static_cast<int64_t>(total / 4)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const int64_t size = LocalFileSystem::Instance().Status(dst).value.size;
    ASSERT_GT(size, 0);
    ASSERT_LT(size, static_cast<int64_t>(total)) << "the copy was over before the kill";
  }
  TempDir dir;
  std::string src = dir / "big.bin";
  std::string dst = dir / "copy.bin";
  std::string content;
};

TEST_F(Durability, AKilledFileCopyLeavesAPrefixAndResumes) {
  KillMidway({BLOCKMULE_CLI, "--buffer", "4096", src, dst}, content.size());
  const std::string partial = ReadLocalFile(dst);
  EXPECT_TRUE(partial == content.substr(0, partial.size())) << "an exact prefix";
  ProgramOutput again = RunProgram({BLOCKMULE_CLI, src, dst});
  EXPECT_EQ(again.exitCode, 0) << again.out;
  EXPECT_TRUE(ReadLocalFile(dst) == content);
}

TEST_F(Durability, AKilledBlockCopyResumes) {
  // Header 1 KB, then block 0 of 32 MB behind it.
  const std::string expected = content.substr(0, 1024) + content.substr(1024, 32 << 20);
  KillMidway({BLOCKMULE_CLI, "--block", "--header-kb", "1", "--block-kb", "32768", "--buffer", "4096",
              src, dst},
             expected.size());
  const std::string partial = ReadLocalFile(dst);
  EXPECT_TRUE(partial == expected.substr(0, partial.size())) << "an exact prefix";
  // Yes to keeping the header that is there: the block resumes where it stopped.
  ProgramOutput again = RunProgram({BLOCKMULE_CLI, "--block", "--header-kb", "1", "--block-kb", "32768",
                                    "--yes", src, dst});
  EXPECT_EQ(again.exitCode, 0) << again.out;
  EXPECT_TRUE(ReadLocalFile(dst) == expected);
}

}  // namespace
}  // namespace lan::test
