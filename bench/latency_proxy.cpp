// latency-proxy: a TCP forwarder for benchmarks that makes a loopback link behave like a LAN.
// It listens on one address:port and forwards each connection to another, holding every
// forwarded piece of data back by a fixed one-way time. Each direction has a reader that reads
// as fast as data comes and stamps what it read with the time it may leave, and a writer that
// sends it at that time: data in flight overlaps, so throughput stays that of the link and only
// the delay is added. It ends by itself after --max-seconds, and on SIGTERM or SIGINT.
//
//   latency-proxy --listen 127.0.0.160:445 --connect 127.0.0.60:445 --one-way-ms 1 --max-seconds 600

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

constexpr size_t kReadSize = 256 * 1024;
// What one direction may hold back before its reader waits: enough for a fast link's delay,
// small enough that a slow receiver still holds the sender back.
constexpr size_t kMaxHeldBytes = 64u * 1024 * 1024;

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

bool ParseAddress(const std::string& text, sockaddr_in& out) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  const long port = std::strtol(text.c_str() + colon + 1, nullptr, 10);
  if (port < 0 || port > 65535) return false;
  out.sin_port = htons(static_cast<uint16_t>(port));
  return inet_pton(AF_INET, text.substr(0, colon).c_str(), &out.sin_addr) == 1;
}

void NoDelay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// One direction of one connection: bytes read from `from`, each piece sent to `to` once its
// time has come; an empty piece stands for the end of the stream.
class Direction {
 public:
  Direction(int from, int to, Steady::duration delay) : from_(from), to_(to), delay_(delay) {}

  void Read() {
    std::vector<char> buf(kReadSize);
    for (;;) {
      const ssize_t n = recv(from_, buf.data(), buf.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      const Steady::time_point due = Steady::now() + delay_;
      std::unique_lock lock(mutex_);
      if (n <= 0) {
        queue_.push_back({due, {}});
        changed_.notify_all();
        return;
      }
      changed_.wait(lock, [&] { return held_ < kMaxHeldBytes || failed_; });
      if (failed_) return;
      held_ += static_cast<size_t>(n);
      queue_.push_back({due, std::string(buf.data(), static_cast<size_t>(n))});
      changed_.notify_all();
    }
  }

  void Write() {
    for (;;) {
      Piece piece;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !queue_.empty(); });
        piece = std::move(queue_.front());
        queue_.pop_front();
      }
      std::this_thread::sleep_until(piece.due);
      if (piece.data.empty()) {
        shutdown(to_, SHUT_WR);
        return;
      }
      size_t sent = 0;
      while (sent < piece.data.size()) {
        const ssize_t n = send(to_, piece.data.data() + sent, piece.data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          // The receiver went away: the sender is told so, and nothing more is held back.
          shutdown(from_, SHUT_RDWR);
          std::lock_guard lock(mutex_);
          failed_ = true;
          changed_.notify_all();
          return;
        }
        sent += static_cast<size_t>(n);
      }
      std::lock_guard lock(mutex_);
      held_ -= piece.data.size();
      changed_.notify_all();
    }
  }

 private:
  struct Piece {
    Steady::time_point due;
    std::string data;
  };
  int from_;
  int to_;
  Steady::duration delay_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> queue_;
  size_t held_ = 0;
  bool failed_ = false;
};

// Both directions of one forwarded connection; the sockets close when all four threads are done.
struct Connection {
  Connection(int client, int server, Steady::duration delay)
      : client_(client), server_(server), up(client, server, delay), down(server, client, delay) {}
  ~Connection() {
    close(client_);
    close(server_);
  }
  int client_;
  int server_;
  Direction up;
  Direction down;
};

void Forward(int client, const sockaddr_in& target, Steady::duration delay) {
  const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    if (server >= 0) close(server);
    close(client);
    return;
  }
  NoDelay(client);
  NoDelay(server);
  auto c = std::make_shared<Connection>(client, server, delay);
  std::thread([c] { c->up.Read(); }).detach();
  std::thread([c] { c->up.Write(); }).detach();
  std::thread([c] { c->down.Read(); }).detach();
  std::thread([c] { c->down.Write(); }).detach();
}

int Usage() {
  std::fprintf(stderr,
               "usage: latency-proxy --listen ADDR:PORT --connect ADDR:PORT [--one-way-ms MS] "
               "[--max-seconds S]\n"
               "Forwards TCP connections, holding every piece of data back by MS milliseconds in each\n"
               "direction (a round trip gains twice that). Ends after S seconds (default 600), or on\n"
               "SIGTERM.\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  std::string listenAt, connectTo;
  double oneWayMs = 0, maxSeconds = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    if (a == "--listen") listenAt = argv[++i];
    else if (a == "--connect") connectTo = argv[++i];
    else if (a == "--one-way-ms") oneWayMs = std::atof(argv[++i]);
    else if (a == "--max-seconds") maxSeconds = std::atof(argv[++i]);
    else return Usage();
  }
  sockaddr_in listenAddr{}, target{};
  if (!ParseAddress(listenAt, listenAddr) || !ParseAddress(connectTo, target) || oneWayMs < 0 ||
      maxSeconds <= 0) {
    return Usage();
  }
  signal(SIGPIPE, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);

  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&listenAddr), sizeof listenAddr) != 0 ||
      listen(listener, 64) != 0) {
    std::fprintf(stderr, "latency-proxy: cannot listen on %s: %s\n", listenAt.c_str(), std::strerror(errno));
    return 1;
  }
  // Where it listens, for a caller that asked for any port (":0").
  socklen_t len = sizeof listenAddr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&listenAddr), &len);
  char host[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &listenAddr.sin_addr, host, sizeof host);
  std::printf("listening on %s:%u\n", host, ntohs(listenAddr.sin_port));
  std::fflush(stdout);
  const auto delay = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double, std::milli>(oneWayMs));
  const auto end = Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(maxSeconds));
  while (!g_stop && Steady::now() < end) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) Forward(client, target, delay);
  }
  close(listener);
  // Connections still open are dropped with the process.
  std::fflush(stderr);
  _exit(0);
}
