// The share walk through the real listing helpers, several listings in flight per host: the
// same records in the same order as one listing at a time, and a frozen host still ends it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>

#include "common/net/SmbNetwork.h"
#include "lanorama/engine/HostEntry.h"
#include "tests/support/ForwardingFileSystem.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

using namespace lan::lanorama;

class NullObserver final : public SearchObserver {
 public:
  void SetStatusText(const std::string&) override {}
  void StartRefresh() override {}
  void StopRefresh() override {}
  void ShowError(const std::string& text, const std::string& caption) override { errors.push_back(caption + text); }
  std::vector<std::string> errors;
};

// The same file system, one listing at a time.
class OneAtATime final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
};

struct Walked {
  std::vector<std::string> records;
  bool hostKept = true;
};

class ConcurrentWalkNet : public ::testing::Test {
 protected:
  ConcurrentWalkNet() : schemes(BuildDefaultSchemes()) {}

  Walked Walk(NetworkBrowser& network, FileSystem& files, const std::string& share, const std::atomic<bool>& stop) {
    const int slot = *FindSchemeSlot(schemes, "Film");
    ActiveScheme scheme(*schemes[slot], slot);
    RecordPool pool;
    NullObserver observer;
    std::atomic<int> remaining{1};
    std::counting_semaphore<> completion(0);
    SearchContext context{network, scheme, pool, observer, remaining, completion, stop};
    HostEntry host(HostInfo{"host", ""});
    Walked w;
    w.hostKept = host.WalkShare(context, files, share);
    for (const FoundFile* r : host.results) w.records.push_back(std::string(r->path()) + " " + std::to_string(r->size));
    EXPECT_TRUE(observer.errors.empty()) << observer.errors.front();
    return w;
  }

  static SmbNetworkOptions Options() {
    SmbNetworkOptions options;
    options.discovery = false;
    return options;
  }

  SchemeTable schemes;
};

TEST_F(ConcurrentWalkNet, SeveralListingsInFlightGiveWhatOneAtATimeGives) {
  REQUIRE_TESTNET();
  for (const auto& [hostName, shareName] : {std::pair{"ODDBOX", "movies"}, std::pair{"FILMBOX", "films"}}) {
    SCOPED_TRACE(hostName);
    const TestHost& host = TestNet::Get().Host(hostName);
    SmbNetwork network(Options());
    std::atomic<bool> stop{false};
    std::optional<ShareListing> listing = network.ListShares(HostInfo{host.address, host.address}, stop);
    ASSERT_TRUE(listing && listing->files != nullptr);
    EXPECT_GT(listing->files->ListingsAtOnce(), 1);
    const std::string share = "\\\\" + host.address + "\\" + shareName;
    OneAtATime one(*listing->files);
    const Walked expected = Walk(network, one, share, stop);
    EXPECT_FALSE(expected.records.empty());
    const Walked walked = Walk(network, *listing->files, share, stop);
    EXPECT_EQ(walked.records, expected.records);
    EXPECT_TRUE(walked.hostKept);
  }
}

// A server frozen before the walk: the stop ends the walk although several listings wait on it.
TEST_F(ConcurrentWalkNet, AStopEndsAWalkOfAFrozenHost) {
  REQUIRE_TESTNET();
  const TestHost& host = TestNet::Get().Host("ODDBOX");
  SmbNetwork network(Options());
  std::atomic<bool> stop{false};
  std::optional<ShareListing> listing = network.ListShares(HostInfo{host.address, host.address}, stop);
  ASSERT_TRUE(listing && listing->files != nullptr);
  ASSERT_TRUE(TestNet::Get().FreezeHost("ODDBOX"));
  std::atomic<bool> ended{false};
  Walked walked;
  std::thread walker([&] {
    walked = Walk(network, *listing->files, "\\\\" + host.address + "\\movies", stop);
    ended = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  stop = true;
  // A walk that does not end fails here rather than hanging the test for the server's time-out.
  for (int i = 0; i < 50 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(ended) << "the stop did not end the walk";
  TestNet::Get().ThawHost("ODDBOX");
  walker.join();
  EXPECT_FALSE(walked.hostKept);
}

}  // namespace
}  // namespace lan::test
