#include "tests/support/TestNet.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/fs/SmbFileSystem.h"

namespace lan::test {

bool UnderCi() {
  // CI services set it to "true", "1" or "yes"; any value counts.
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

const TestNet& TestNet::Get() {
  static TestNet net;
  return net;
}

TestNet::TestNet() {
  const char* dir = std::getenv("LANSUITE_TESTNET_DIR");
  if (dir == nullptr) {
    reason_ = "LANSUITE_TESTNET_DIR is not set (run the tests through ctest)";
    return;
  }
  dir_ = dir;
  std::ifstream unavailable(dir_ + "/unavailable");
  if (unavailable) {
    std::getline(unavailable, reason_);
    if (reason_.empty()) reason_ = "the test network could not be started";
    return;
  }
  std::ifstream in(dir_ + "/testnet.txt");
  if (!in) {
    reason_ = "no test network is up in " + dir_;
    return;
  }
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "tool") {
      words >> tool_;
    } else if (kind == "host") {
      TestHost h;
      words >> h.name >> h.address;
      hosts_.push_back(h);
      SmbFileSystem::SetHostAddress(h.name, h.address);
    } else if (kind == "share") {
      TestShare s;
      int writable = 0;
      words >> s.host >> s.name >> s.localPath >> s.access >> writable;
      s.writable = writable != 0;
      shares_.push_back(s);
    } else if (kind == "user") {
      std::string host, user, password;
      words >> host >> user >> password;
      users_.push_back({host, user, password});
    }
  }
  if (hosts_.empty()) reason_ = "the test network in " + dir_ + " has no hosts";
}

const TestHost& TestNet::Host(const std::string& name) const {
  for (const auto& h : hosts_) {
    if (h.name == name) return h;
  }
  throw std::runtime_error("no test host " + name);
}

const TestShare& TestNet::Share(const std::string& host, const std::string& share) const {
  for (const auto& s : shares_) {
    if (s.host == host && s.name == share) return s;
  }
  throw std::runtime_error("no test share " + host + "\\" + share);
}

std::optional<std::string> TestNet::Password(const std::string& host,
                                             const std::string& user) const {
  for (const auto& u : users_) {
    if (u[0] == host && u[1] == user) return u[2];
  }
  return std::nullopt;
}

std::string TestNet::Unc(const std::string& host, const std::string& share) const {
  return "\\\\" + host + "\\" + share;
}

bool TestNet::Run(const std::string& verb, const std::string& name) const {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execl(tool_.c_str(), tool_.c_str(), verb.c_str(), name.c_str(), "--dir", dir_.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool TestNet::StopHost(const std::string& name) const { return Run("stop-host", name); }
bool TestNet::StartHost(const std::string& name) const { return Run("start-host", name); }
bool TestNet::FreezeHost(const std::string& name) const { return Run("freeze-host", name); }
bool TestNet::ThawHost(const std::string& name) const { return Run("thaw-host", name); }

}  // namespace lan::test
