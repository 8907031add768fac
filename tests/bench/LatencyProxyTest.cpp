// The benchmarks' latency proxy: what goes through arrives intact both ways, later by at least
// the delay it was told, and the proxy ends by itself.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;

// A proxy process and the port it listens on.
struct Proxy {
  pid_t pid = -1;
  int port = 0;
};

Proxy StartProxy(int targetPort, const std::string& oneWayMs, const std::string& maxSeconds) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string connect = "127.0.0.1:" + std::to_string(targetPort);
  std::vector<std::string> args = {LATENCY_PROXY, "--listen",     "127.0.0.1:0", "--connect",
                                   connect,       "--one-way-ms", oneWayMs,      "--max-seconds",
                                   maxSeconds};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Proxy p;
  if (posix_spawn(&p.pid, LATENCY_PROXY, &actions, nullptr, argv.data(), environ) != 0) p.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  char line[128] = "";
  if (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
    const char* colon = std::strrchr(line, ':');
    if (colon != nullptr) p.port = std::atoi(colon + 1);
  }
  if (f != nullptr) std::fclose(f);
  return p;
}

// Whether the process ended within `seconds` (the test's safety net, not a timing check).
bool EndsWithin(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return false;
}

int ListenAnywhere(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

bool SendAll(int fd, const std::string& data) {
  for (size_t sent = 0; sent < data.size();) {
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Everything up to the end of the stream.
std::string ReceiveAll(int fd) {
  std::string out;
  char buf[65536];
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

TEST(LatencyProxyTest, BytesGoThroughIntactBothWaysAtOnce) {
  int port = 0;
  const int listener = ListenAnywhere(port);
  ASSERT_GE(listener, 0);
  const Proxy proxy = StartProxy(port, "1", "60");
  ASSERT_GT(proxy.pid, 0);
  ASSERT_GT(proxy.port, 0);

  const std::string up = RandomBytes(5'000'000, 1), down = RandomBytes(3'000'001, 2);
  std::string serverGot;
  std::thread server([&] {
    const int fd = accept(listener, nullptr, nullptr);
    std::thread reader([&] { serverGot = ReceiveAll(fd); });
    SendAll(fd, down);
    shutdown(fd, SHUT_WR);
    reader.join();
    close(fd);
  });
  const int client = ConnectTo(proxy.port);
  ASSERT_GE(client, 0);
  std::string clientGot;
  std::thread reader([&] { clientGot = ReceiveAll(client); });
  EXPECT_TRUE(SendAll(client, up));
  shutdown(client, SHUT_WR);
  reader.join();
  server.join();
  close(client);
  close(listener);
  EXPECT_TRUE(serverGot == up) << serverGot.size() << " of " << up.size() << " bytes, or not the same";
  EXPECT_TRUE(clientGot == down) << clientGot.size() << " of " << down.size() << " bytes, or not the same";
  kill(proxy.pid, SIGTERM);
  EXPECT_TRUE(EndsWithin(proxy.pid, 20)) << "SIGTERM did not end the proxy";
}

TEST(LatencyProxyTest, ARoundTripTakesAtLeastTwiceTheOneWayDelay) {
  int port = 0;
  const int listener = ListenAnywhere(port);
  ASSERT_GE(listener, 0);
  const Proxy proxy = StartProxy(port, "25", "60");
  ASSERT_GT(proxy.port, 0);
  std::thread echo([&] {
    const int fd = accept(listener, nullptr, nullptr);
    char buf[256];
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) SendAll(fd, std::string(buf, static_cast<size_t>(n)));
    close(fd);
  });
  const int client = ConnectTo(proxy.port);
  ASSERT_GE(client, 0);
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Steady::now();
    ASSERT_TRUE(SendAll(client, "ping"));
    char buf[8];
    ASSERT_EQ(recv(client, buf, 4, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(buf, 4), "ping");
    EXPECT_GE(Steady::now() - t0, std::chrono::milliseconds(50));
  }
  shutdown(client, SHUT_WR);
  echo.join();
  close(client);
  close(listener);
  kill(proxy.pid, SIGTERM);
  EXPECT_TRUE(EndsWithin(proxy.pid, 20));
}

TEST(LatencyProxyTest, EndsByItselfAfterItsTime) {
  int port = 0;
  const int listener = ListenAnywhere(port);
  const Proxy proxy = StartProxy(port, "0", "0.3");
  ASSERT_GT(proxy.pid, 0);
  EXPECT_TRUE(EndsWithin(proxy.pid, 20)) << "still running long after --max-seconds";
  close(listener);
}

}  // namespace
