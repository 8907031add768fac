#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lan::test
