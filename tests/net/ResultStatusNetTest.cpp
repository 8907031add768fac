// Whether a found file can still be reached, asked the way the search reaches it: as the user,
// then as guest, through a listing helper that the stop flag ends even when the server froze.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/net/SmbNetwork.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

TEST(ResultStatusNet, AFoundFileIsReachedAsTheSearchReachesIt) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  const std::string film = net.Host("FILMBOX").address, book = net.Host("BOOKBOX").address;
  SmbNetworkOptions asGuest;
  asGuest.discovery = false;
  SmbNetworkOptions asReader = asGuest;
  asReader.credentials = std::make_shared<FixedCredentials>(
      SmbCredentials{"", "reader", net.Password("BOOKBOX", "reader").value_or("")});
  SmbNetwork guest(asGuest), reader(asReader);
  struct Case {
    SmbNetwork& network;
    std::string path;
    bool reachable;
  };
  const Case cases[] = {
      {guest, "\\\\" + film + "\\films\\Kino\\Solaris.avi", true},
      {guest, "\\\\" + film + "\\films", true},  // a share row
      {guest, "\\\\" + film + "\\films\\Kino\\gone.avi", false},
      {guest, "\\\\" + film + "\\nosuchshare", false},
      {guest, "\\\\" + book + "\\МУЗЫКА\\песня.mp3", false},  // no guests there
      {reader, "\\\\" + book + "\\МУЗЫКА\\песня.mp3", true},
      {reader, "\\\\" + film + "\\films\\Kino\\Solaris.avi", true},  // the guest share, as reader
  };
  std::atomic<bool> stop{false};
  for (const Case& c : cases) {
    EXPECT_EQ(c.network.StatusOf(c.path, stop).ok(), c.reachable) << c.path;
  }
}

TEST(ResultStatusNet, AFrozenServerIsLeftWhenTheCallerStops) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  SmbNetworkOptions options;
  options.discovery = false;
  SmbNetwork network(options);
  const std::string path = "\\\\" + net.Host("MUSICBOX").address + "\\music\\Best\\hit.mp3";
  std::atomic<bool> stop{false};
  ASSERT_TRUE(network.StatusOf(path, stop).ok());
  ASSERT_TRUE(net.FreezeHost("MUSICBOX"));
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    stop = true;
  });
  // Cut short by the stop, not ended by the library's own time-out (ETIMEDOUT).
  const int error = network.StatusOf(path, stop).error;
  stopper.join();
  EXPECT_TRUE(net.ThawHost("MUSICBOX"));
  EXPECT_EQ(error, ECANCELED);
}

}  // namespace
}  // namespace lan::test
