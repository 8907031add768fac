#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "common/clock/Clock.h"
#include "common/fs/LocalFileSystem.h"
#include "common/fs/RoutingFileSystem.h"
#include "common/fs/SmbFileSystem.h"
#include "fetchwise/engine/CopyEngine.h"
#include "tests/fetchwise/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

namespace stdfs = std::filesystem;

// Every file under `want` is under `got` with the same bytes, and nothing else is there.
::testing::AssertionResult SameTree(const std::string& got, const std::string& want) {
  size_t files = 0;
  for (const auto& e : stdfs::recursive_directory_iterator(want)) {
    const stdfs::path rel = stdfs::relative(e.path(), want);
    const stdfs::path other = stdfs::path(got) / rel;
    if (e.is_directory()) {
      if (!stdfs::is_directory(other)) return ::testing::AssertionFailure() << "no folder " << rel;
      continue;
    }
    ++files;
    if (ReadLocalFile(other.string()) != ReadLocalFile(e.path().string())) {
      return ::testing::AssertionFailure() << "differs: " << rel;
    }
  }
  size_t copied = 0;
  for (const auto& e : stdfs::recursive_directory_iterator(got)) copied += e.is_regular_file();
  if (copied != files) return ::testing::AssertionFailure() << copied << " files for " << files;
  return ::testing::AssertionSuccess();
}

class FetchwiseNet : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> sources) {
    job.destination = dest.path();
    job.sources = std::move(sources);
    job.running = true;
    fetchwise::CopyEngine engine(job, host, fs, SystemClock::Instance());
    return engine.CopyThreadMain();
  }

  TempDir dest;
  SmbFileSystem smb;
  RoutingFileSystem fs{LocalFileSystem::Instance(), smb};
  fetchwise::CopyJob job;
  RecordingHost host;
};

TEST_F(FetchwiseNet, CopiesAShareAFolderAndAFileByteForByte) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  EXPECT_EQ(Run({"\\\\MUSICBOX\\music", "\\\\FILMBOX\\films\\Русское\\",
                 "\\\\FILMBOX\\films\\Matrix\\The Matrix.avi"}),
            0);
  EXPECT_EQ(job.jobFlags, 0);
  EXPECT_TRUE(SameTree(dest / "music", net.Share("MUSICBOX", "music").localPath));
  EXPECT_TRUE(SameTree(dest / "Русское", net.Share("FILMBOX", "films").localPath + "/Русское"));
  EXPECT_TRUE(ReadLocalFile(dest / "The Matrix.avi") ==
              ReadLocalFile(net.Share("FILMBOX", "films").localPath + "/Matrix/The Matrix.avi"));
  int successes = 0;
  for (const auto& l : host.lines) successes += l == "succesfully copyed";
  EXPECT_EQ(successes, 3);
}

TEST_F(FetchwiseNet, AHostThatGoesAwayMidFileAndComesBackIsWaitedFor) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  job.reconnectLimit = 120;
  std::thread restarter;
  bool stopped = false;
  host.onMessage = [&](const std::string& text) {
    // Once 8 MiB are over, the host goes down; it comes back two seconds later.
    if (stopped || text.find("\"long.avi\"") != 0 || text.find("mb,") == std::string::npos) return;
    if (std::stoll(text.substr(12, 12)) < 8 * 1048576) return;
    stopped = true;
    ASSERT_TRUE(net.StopHost("MUSICBOX"));
    restarter = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      net.StartHost("MUSICBOX");
    });
  };
  EXPECT_EQ(Run({"\\\\MUSICBOX\\video\\long.avi"}), 0);
  if (restarter.joinable()) restarter.join();
  ASSERT_TRUE(stopped);
  bool waited = false;
  for (const auto& s : host.statuses) waited |= s.rfind("trying to connect to \\\\MUSICBOX\\video\\long.avi", 0) == 0;
  EXPECT_TRUE(waited);
  EXPECT_EQ(host.lines[3], "\"long.avi\"    50331648 bytes,   48 mb, 100%");
  EXPECT_TRUE(ReadLocalFile(dest / "long.avi") ==
              ReadLocalFile(net.Share("MUSICBOX", "video").localPath + "/long.avi"));
}

}  // namespace
}  // namespace lan::test
