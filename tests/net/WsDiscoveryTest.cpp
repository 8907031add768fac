#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

// A network namespace of our own with a veth pair: wsdd announces a computer on one end, the
// probe goes out of the other. Link-local addresses, seen by nothing outside the namespace.
class WsDiscovery : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing;
    if (geteuid() != 0) missing = "network namespaces need root";
    if (access("/usr/sbin/wsdd", R_OK) != 0) missing = "wsdd is not installed";
    if (access("/usr/sbin/ip", X_OK) != 0 && access("/sbin/ip", X_OK) != 0) missing = "ip is not installed";
    if (!missing.empty()) {
      if (UnderCi()) FAIL() << missing;
      GTEST_SKIP() << missing;
    }
    ns_ = "lanwsd" + std::to_string(getpid());
    const std::vector<std::vector<std::string>> setup = {
        {"ip", "netns", "add", ns_},
        {"ip", "-n", ns_, "link", "set", "lo", "up"},
        {"ip", "-n", ns_, "link", "add", "wa", "type", "veth", "peer", "name", "wb"},
        {"ip", "-n", ns_, "addr", "add", "169.254.77.1/24", "dev", "wa"},
        {"ip", "-n", ns_, "addr", "add", "169.254.77.2/24", "dev", "wb"},
        {"ip", "-n", ns_, "link", "set", "wa", "up"},
        {"ip", "-n", ns_, "link", "set", "wb", "up"},
        {"ip", "-n", ns_, "route", "add", "224.0.0.0/4", "dev", "wa"},
        // The probe leaves through wa and comes back in on wb from an address of this very
        // namespace: let such packets through.
        {"ip", "netns", "exec", ns_, "sysctl", "-qw", "net.ipv4.conf.all.rp_filter=0"},
        {"ip", "netns", "exec", ns_, "sysctl", "-qw", "net.ipv4.conf.wb.rp_filter=0"},
        {"ip", "netns", "exec", ns_, "sysctl", "-qw", "net.ipv4.conf.all.accept_local=1"},
        {"ip", "netns", "exec", ns_, "sysctl", "-qw", "net.ipv4.conf.wb.accept_local=1"},
    };
    for (const auto& argv : setup) {
      std::vector<std::string> full = argv;
      full[0] = "/usr/bin/env";
      full.insert(full.begin() + 1, argv[0]);
      ASSERT_EQ(RunProgram(full).exitCode, 0) << argv[1] << " " << argv[2];
    }
    wsdd_ = SpawnProgram({"/usr/bin/env", "ip", "netns", "exec", ns_, "/usr/bin/python3", "/usr/sbin/wsdd",
                          "-i", "wb", "-4", "-n", "WSDHOST", "--no-http"});
    ASSERT_GT(wsdd_, 0);
    ASSERT_TRUE(WsddListens()) << "wsdd never joined the discovery group on wb";
  }

  // Until wsdd has bound the discovery port (3702, 0E76) and joined its group (239.255.255.250,
  // FAFFFFEF as the kernel writes it) on wb.
  bool WsddListens() {
    for (int i = 0; i < 500; ++i) {
      const std::string udp = RunProgram({"/usr/bin/env", "ip", "netns", "exec", ns_, "cat", "/proc/net/udp"}).out;
      const std::string igmp = RunProgram({"/usr/bin/env", "ip", "netns", "exec", ns_, "cat", "/proc/net/igmp"}).out;
      bool joined = false;
      std::istringstream lines(igmp);
      std::string line, device;
      while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != '\t') {  // "<index>\t<device> : ..." opens a device's groups
          std::istringstream fields(line);
          std::string index;
          fields >> index >> device;
        } else if (device == "wb" && line.find("FAFFFFEF") != std::string::npos) {
          joined = true;
        }
      }
      if (joined && udp.find(":0E76 ") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void TearDown() override {
    if (wsdd_ > 0) {
      kill(wsdd_, SIGTERM);
      waitpid(wsdd_, nullptr, 0);
    }
    if (!ns_.empty()) RunProgram({"/usr/bin/env", "ip", "netns", "del", ns_});
  }

  std::string ns_;
  int wsdd_ = -1;
};

TEST_F(WsDiscovery, AComputerAnnouncedByWsddAnswersTheProbe) {
  // A probe listens for answers a while; on a loaded machine the answer may come after it, so a
  // silent probe is sent again, a few times.
  ProgramOutput found;
  for (int probe = 0; probe < 5 && found.out.empty(); ++probe) {
    found = RunProgram({"/usr/bin/env", "ip", "netns", "exec", ns_, WSD_PROBE, "2000"});
    ASSERT_EQ(found.exitCode, 0);
  }
  EXPECT_EQ(found.out, "169.254.77.2\n");
}

// lanorama-cli with discovery on, inside the namespace: it learns of the computer wsdd announces
// and searches it, its port 445 relayed to FILMBOX's server.
TEST_F(WsDiscovery, LanoramaCliSearchesTheComputerItDiscovers) {
  REQUIRE_TESTNET();
  const std::string relay = (std::filesystem::path(__FILE__).parent_path() / "netns-relay").string();
  const TempDir dir;
  const std::string ready = dir / "relay-ready";
  const int relayPid = SpawnProgram({relay, ns_, "169.254.77.2", "445", TestNet::Get().Host("FILMBOX").address, "445", ready});
  ASSERT_GT(relayPid, 0);
  struct Stop {
    int pid;
    ~Stop() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } stop{relayPid};
  for (int i = 0; i < 10000 && !std::filesystem::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(std::filesystem::exists(ready)) << "the relay never listened";

  // Discovery listens a while; on a loaded machine wsdd's answer may come after it.
  ProgramOutput found;
  for (int run = 0; run < 3 && found.out.empty(); ++run) {
    found = RunProgram({"/usr/bin/env", "ip", "netns", "exec", ns_, LANORAMA_CLI, "--scheme", "Film"});
    ASSERT_EQ(found.exitCode, 0);
  }
  EXPECT_EQ(Lines(found.out), std::vector<std::string>{"Solaris\tKino\t734003200\t\\\\169.254.77.2\\films\\Kino\\Solaris.avi"});
}

}  // namespace
}  // namespace lan::test
