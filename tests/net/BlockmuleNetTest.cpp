#include <gtest/gtest.h>

#include <thread>

#include "common/clock/Clock.h"
#include "common/fs/LocalFileSystem.h"
#include "common/fs/RoutingFileSystem.h"
#include "common/fs/SmbFileSystem.h"
#include "tests/blockmule/BlockmuleFixture.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

// The Samba host goes away in the middle of a file and comes back within the reconnect time:
// the copy waits, resumes and ends byte-identical.
TEST(BlockmuleNet, AHostLostMidFileIsWaitedForAndTheCopyCompletes) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  TempDir dir;
  SmbFileSystem smb;
  RoutingFileSystem fs(LocalFileSystem::Instance(), smb);
  MemorySettingsStore store;
  blockmule::CopierSettings settings;
  blockmule::PathHistory sources, dests;
  ASSERT_FALSE(settings.Load(store, sources, dests).has_value());
  settings.reconnectMinutes = 2;
  settings.ApplyBufferSize(1048576);
  RecordingUi ui;
  blockmule::BlockCopier copier(ui, fs, SystemClock::Instance(), store, settings, sources, dests);
  copier.state().sourcePath = "\\\\MUSICBOX\\video\\long.avi";
  copier.state().destPath = dir / "long.avi";

  std::thread restarter;
  bool stopped = false;
  // Called by the worker after each chunk: the share goes while the worker waits here.
  ui.onStaticText = [&](int id, const std::string& text) {
    if (stopped || id != blockmule::TEXT_PERCENT || std::stoi(text) < 20) return;
    stopped = true;
    net.StopHost("MUSICBOX");
    restarter = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      net.StartHost("MUSICBOX");
    });
  };
  EXPECT_EQ(copier.OnCopy(), 1);
  if (restarter.joinable()) restarter.join();
  ASSERT_TRUE(stopped);
  EXPECT_NE(std::find(ui.captions.begin(), ui.captions.end(), "Disconnect. Try reconnect..."), ui.captions.end());
  EXPECT_TRUE(ReadLocalFile(dir / "long.avi") ==
              ReadLocalFile(net.Share("MUSICBOX", "video").localPath + "/long.avi"));
  EXPECT_EQ(ui.messages.back(), "Blockmule: Файл скопирован");
}

}  // namespace
}  // namespace lan::test
