#pragma once
// The running test network (tools/testnet), as the network tests see it.

#include <optional>
#include <string>
#include <vector>

namespace lan::test {

struct TestShare {
  std::string host;
  std::string name;
  std::string localPath;  // the share's folder on this machine, to check what went over the wire
  std::string access;     // "guest" or the user names that may enter
  bool writable = false;
};

struct TestHost {
  std::string name;
  std::string address;
};

class TestNet {
 public:
  // Reads the network that LANSUITE_TESTNET_DIR describes. When it is not up, the reason.
  static const TestNet& Get();

  bool available() const { return reason_.empty(); }
  const std::string& reason() const { return reason_; }

  const std::vector<TestHost>& hosts() const { return hosts_; }
  const TestHost& Host(const std::string& name) const;
  const TestShare& Share(const std::string& host, const std::string& share) const;
  std::optional<std::string> Password(const std::string& host, const std::string& user) const;

  // "\\HOST\share" with the host's name; SmbFileSystem is told its address.
  std::string Unc(const std::string& host, const std::string& share) const;

  // Stops or starts one host's smbd; true when the tool succeeded.
  bool StopHost(const std::string& name) const;
  bool StartHost(const std::string& name) const;
  // Freezes or thaws one host's processes: a frozen host takes connections and answers nothing.
  bool FreezeHost(const std::string& name) const;
  bool ThawHost(const std::string& name) const;

 private:
  TestNet();
  bool Run(const std::string& verb, const std::string& name) const;

  std::string dir_;
  std::string tool_;
  std::string reason_;
  std::vector<TestHost> hosts_;
  std::vector<TestShare> shares_;
  std::vector<std::vector<std::string>> users_;  // host, user, password
};

}  // namespace lan::test

// Skips a network test when the test network could not be started, except under CI, where the
// network must be there.
#define REQUIRE_TESTNET()                                                         \
  do {                                                                            \
    const auto& net_ = ::lan::test::TestNet::Get();                               \
    if (!net_.available()) {                                                      \
      if (::lan::test::UnderCi()) FAIL() << "test network missing: " << net_.reason(); \
      GTEST_SKIP() << "test network missing: " << net_.reason();                  \
    }                                                                             \
  } while (0)

namespace lan::test {
bool UnderCi();
}
