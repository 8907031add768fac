#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/fs/SmbFileSystem.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

// A host that goes away and comes back with the same shares: what the copiers' reconnect
// loops meet on a real network.
TEST(TestNet, AStoppedHostComesBackWithItsShares) {
  REQUIRE_TESTNET();
  SmbFileSystem fs;
  const std::string path = "\\\\MUSICBOX\\music\\track1.mp3";
  ASSERT_TRUE(fs.Open(path, OpenMode::Read).ok());

  ASSERT_TRUE(TestNet::Get().StopHost("MUSICBOX"));
  auto whileDown = fs.Open(path, OpenMode::Read);
  EXPECT_FALSE(whileDown.ok());

  ASSERT_TRUE(TestNet::Get().StartHost("MUSICBOX"));
  auto back = fs.Open(path, OpenMode::Read);
  ASSERT_TRUE(back.ok()) << ErrorText(back.error);
  EXPECT_EQ(back.value->Length().value, 4096);
}

// The processes that run with a host's configuration: smbd and the RPC helpers it starts.
int ProcessesOf(const std::string& host) {
  const char* dir = std::getenv("LANSUITE_TESTNET_DIR");
  const std::string conf = std::string(dir ? dir : "") + "/hosts/" + host + "/smb.conf";
  int count = 0;
  DIR* proc = opendir("/proc");
  while (dirent* e = readdir(proc)) {
    std::ifstream in(std::string("/proc/") + e->d_name + "/cmdline");
    std::string argv((std::istreambuf_iterator<char>(in)), {});
    if (argv.find(conf) != std::string::npos) ++count;
  }
  closedir(proc);
  return count;
}

// A share list makes smbd start its RPC helpers in sessions of their own; stopping the host
// must stop them too, or every test run leaves servers behind.
TEST(TestNet, StoppingAHostStopsEveryProcessItStarted) {
  REQUIRE_TESTNET();
  SmbFileSystem fs;
  auto shares = fs.List("\\\\MUSICBOX");
  ASSERT_TRUE(shares.ok()) << ErrorText(shares.error);
  while (shares.value->Next()) {
  }
  EXPECT_GT(ProcessesOf("MUSICBOX"), 1);

  ASSERT_TRUE(TestNet::Get().StopHost("MUSICBOX"));
  EXPECT_EQ(ProcessesOf("MUSICBOX"), 0);
  ASSERT_TRUE(TestNet::Get().StartHost("MUSICBOX"));
}

}  // namespace
}  // namespace lan::test
