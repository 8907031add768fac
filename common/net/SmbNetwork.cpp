#include "common/net/SmbNetwork.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <thread>

#include "common/net/SmbLister.h"
#include "common/net/SmbListerPool.h"
#include "common/paths/Paths.h"
#include "common/text/Text.h"

extern char** environ;

namespace lan {
namespace {

constexpr int kSweepThreads = 32;
// Listing helpers per host: a walk keeps this many folder listings in flight.
constexpr int kListersPerHost = 8;

std::optional<uint32_t> ParseIPv4(const std::string& text) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return std::nullopt;
  return ntohl(a.s_addr);
}

std::string FormatIPv4(uint32_t v) {
  in_addr a{};
  a.s_addr = htonl(v);
  char buf[INET_ADDRSTRLEN];
  return inet_ntop(AF_INET, &a, buf, sizeof buf) ? buf : "";
}

// The computer name behind an address, where a name service knows one.
std::string NameOf(const std::string& address) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) return address;
  char host[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                  NI_NAMEREQD) != 0) {
    return address;
  }
  std::string name = host;
  return name.substr(0, name.find('.'));  // the computer name, without the domain
}

// Runs a program with an argument list (never a shell) and returns what it printed, giving up
// after `timeoutMs`.
std::string RunForOutput(const std::vector<std::string>& argv, int timeoutMs) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string out;
  if (rc != 0) {
    close(pipeFds[0]);
    return out;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[4096];
    ssize_t n = read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return out;
}

// Hosts that Avahi knows as SMB servers: "=;iface;IPv4;name;_smb._tcp;domain;host;address;port;txt".
std::vector<HostInfo> AvahiHosts(int timeoutMs) {
  std::vector<HostInfo> hosts;
  std::string out = RunForOutput({"avahi-browse", "-p", "-r", "-t", "_smb._tcp"}, timeoutMs);
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    start = end + 1;
    if (line.rfind("=;", 0) != 0) continue;
    std::vector<std::string> f;
    size_t from = 0;
    for (size_t semi = line.find(';'); semi != std::string::npos; semi = line.find(';', from)) {
      f.push_back(line.substr(from, semi - from));
      from = semi + 1;
    }
    f.push_back(line.substr(from));
    if (f.size() < 8 || f[2] != "IPv4") continue;
    std::string name = f[6].substr(0, f[6].find('.'));
    hosts.push_back({name.empty() ? f[7] : name, f[7]});
  }
  return hosts;
}

// Runs `work` on a thread of its own where the system gives one, else here and now: a search
// of a big range must not end the program because threads ran out.
std::thread Beside(const std::function<void()>& work) {
  try {
    return std::thread(work);
  } catch (const std::system_error&) {
    work();
    return {};
  }
}

}  // namespace

std::vector<std::string> WsDiscoveryProbe(int timeoutMs) {
  std::vector<std::string> found;
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return found;
  unsigned char ttl = 1;  // the local network only
  setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
  std::mt19937_64 rng(std::random_device{}());
  char id[64];
  std::snprintf(id, sizeof id, "%08llx-%04llx-4%03llx-a%03llx-%012llx",
                static_cast<unsigned long long>(rng() & 0xffffffff), static_cast<unsigned long long>(rng() & 0xffff),
                static_cast<unsigned long long>(rng() & 0xfff), static_cast<unsigned long long>(rng() & 0xfff),
                static_cast<unsigned long long>(rng() & 0xffffffffffffULL));
  const std::string probe =
      std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                  "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
                  "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
                  "xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
                  "xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\">"
                  "<soap:Header><wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"
                  "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</wsa:Action>"
                  "<wsa:MessageID>urn:uuid:") +
      id +
      "</wsa:MessageID></soap:Header><soap:Body><wsd:Probe><wsd:Types>wsdp:Device</wsd:Types>"
      "</wsd:Probe></soap:Body></soap:Envelope>";
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(3702);
  inet_pton(AF_INET, "239.255.255.250", &to.sin_addr);
  sendto(fd, probe.data(), probe.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);

  std::set<std::string> seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[8192];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n <= 0) continue;
    std::string_view reply(buf, static_cast<size_t>(n));
    // Only answers to this probe count.
    if (reply.find("ProbeMatches") == std::string_view::npos || reply.find(id) == std::string_view::npos) {
      continue;
    }
    char addr[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &from.sin_addr, addr, sizeof addr);
    if (seen.insert(addr).second) found.push_back(addr);
  }
  close(fd);
  return found;
}

SmbNetwork::SmbNetwork(SmbNetworkOptions options)
    : options_(std::move(options)),
      asUser_(options_.credentials ? options_.credentials : std::make_shared<GuestCredentials>()),
      asGuest_(std::make_shared<GuestCredentials>()) {}

std::vector<std::string> SmbNetwork::ExpandRange(const std::string& range, std::string* error) {
  std::vector<std::string> out;
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return std::vector<std::string>{};
  };
  const std::string form = "\"" + range + "\" is not a range (a.b.c.d/nn or a.b.c.d-e.f.g.h)";
  uint32_t first = 0, last = 0;
  if (size_t slash = range.find('/'); slash != std::string::npos) {
    auto base = ParseIPv4(range.substr(0, slash));
    char* end = nullptr;
    errno = 0;
    long bits = std::strtol(range.c_str() + slash + 1, &end, 10);
    if (!base || end == range.c_str() + slash + 1 || *end != '\0' || errno != 0 || bits < 0 || bits > 32) {
      return refuse(form);
    }
    if (bits < 16) {
      return refuse("\"" + range + "\" holds " + std::to_string((1ull << (32 - bits)) - 2) +
                    " addresses; at most " + std::to_string(kMaxSweep) + " are swept (/16 or longer)");
    }
    const uint32_t mask = bits == 32 ? 0xffffffffu : ~((1u << (32 - bits)) - 1);
    first = *base & mask;
    last = first | ~mask;
    if (bits <= 30) {  // leave out the network and broadcast addresses
      ++first;
      --last;
    }
  } else if (size_t dash = range.find('-'); dash != std::string::npos) {
    auto a = ParseIPv4(range.substr(0, dash));
    auto b = ParseIPv4(range.substr(dash + 1));
    if (!a || !b) return refuse(form);
    if (*b < *a) return refuse("\"" + range + "\" ends before it starts");
    if (*b - *a >= kMaxSweep) {
      return refuse("\"" + range + "\" holds " + std::to_string(uint64_t{*b} - *a + 1) +
                    " addresses; at most " + std::to_string(kMaxSweep) + " are swept");
    }
    first = *a;
    last = *b;
  } else {
    return refuse(form);
  }
  for (uint64_t v = first; v <= last; ++v) out.push_back(FormatIPv4(static_cast<uint32_t>(v)));
  return out;
}

bool SmbNetwork::AnswersOn445(const std::string& address, int timeoutMs) {
  return ConnectTo445(address, timeoutMs, nullptr) == 0;
}

int SmbNetwork::ConnectTo445(const std::string& address, int timeoutMs, const std::atomic<bool>* stop) {
  constexpr int kStopCheckMs = 100;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(address.c_str(), "445", &hints, &res) != 0) return EINVAL;  // no such name
  int error = EHOSTUNREACH;
  for (addrinfo* ai = res; ai != nullptr && error != 0; ai = ai->ai_next) {
    int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
      error = 0;
    } else if (errno != EINPROGRESS) {
      error = errno;
    } else {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      error = ETIMEDOUT;
      for (;;) {
        if (stop != nullptr && *stop) {
          error = ECANCELED;
          break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLOUT, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, kStopCheckMs)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        error = err;
        break;
      }
    }
    close(fd);
    if (error == ECANCELED) break;
  }
  freeaddrinfo(res);
  return error;
}

bool SmbNetwork::EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) {
  std::vector<HostInfo> found;
  std::set<std::string> seenNames, seenAddresses;
  auto add = [&](HostInfo h) {
    const std::string key = ToLowerUtf8(h.name);
    if (!h.address.empty() && !seenAddresses.insert(h.address).second) return;
    if (!seenNames.insert(key).second) return;
    found.push_back(std::move(h));
  };

  // The user's own hosts keep the text the user gave.
  for (const std::string& h : options_.hosts) {
    std::string address;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(h.c_str(), nullptr, &hints, &res) == 0) {
      char buf[INET_ADDRSTRLEN];
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr, buf, sizeof buf);
      address = buf;
      freeaddrinfo(res);
    }
    add({h, address});
  }

  // The ranges: a bounded, concurrent sweep of port 445.
  std::vector<std::string> candidates;
  for (const std::string& r : options_.ranges) {
    for (auto& a : ExpandRange(r)) candidates.push_back(std::move(a));
  }
  if (!candidates.empty()) {
    std::vector<char> answered(candidates.size(), 0);
    std::atomic<size_t> next{0};
    const int workers = std::min<int>(kSweepThreads, static_cast<int>(candidates.size()));
    std::vector<std::thread> sweepers;
    sweepers.reserve(static_cast<size_t>(workers));
    for (int w = 0; w < workers; ++w) {
      sweepers.push_back(Beside([&] {
        for (size_t i = next++; i < candidates.size() && !stop; i = next++) {
          answered[i] = AnswersOn445(candidates[i], options_.connectTimeoutMs) ? 1 : 0;
        }
      }));
    }
    for (auto& t : sweepers) {
      if (t.joinable()) t.join();
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
      if (answered[i]) add({NameOf(candidates[i]), candidates[i]});
    }
  }

  if (options_.discovery && !stop) {
    std::vector<HostInfo> avahi;
    std::vector<std::string> browsed;
    std::thread avahiThread;
    if (options_.avahi) avahiThread = Beside([&] { avahi = AvahiHosts(options_.probeTimeoutMs); });
    std::thread browseThread;
    if (options_.browseList) {
      browseThread = Beside([&] { browsed = SmbFileSystem::BrowseListServers(options_.probeTimeoutMs); });
    }
    std::vector<std::string> wsd;
    if (options_.wsDiscovery) wsd = WsDiscoveryProbe(options_.probeTimeoutMs);
    if (avahiThread.joinable()) avahiThread.join();
    if (browseThread.joinable()) browseThread.join();
    for (const std::string& a : wsd) add({NameOf(a), a});
    for (auto& h : avahi) add(std::move(h));
    for (const std::string& name : browsed) add({name, ""});  // the library resolves these names
  }

  // A name that discovery saw stays reachable under that name in later paths.
  for (const HostInfo& h : found) {
    if (!h.address.empty() && h.name != h.address) SmbFileSystem::SetHostAddress(h.name, h.address);
  }
  hosts.insert(hosts.end(), found.begin(), found.end());
  return true;
}

std::optional<ShareListing> SmbNetwork::ListShares(const HostInfo& host, const std::atomic<bool>& stop) {
  int error = 0;
  return ListSharesOrError(host, stop, error);
}

std::optional<ShareListing> SmbNetwork::ListSharesOrError(const HostInfo& host, const std::atomic<bool>& stop,
                                                          int& error) {
  // A host that does not answer on 445 is not worth a library call. A name from a browse list
  // has no address here: the library resolves it its own way.
  error = host.address.empty() ? 0 : ConnectTo445(host.address, options_.connectTimeoutMs * 3, &stop);
  if (error != 0) return std::nullopt;
  if (!host.address.empty()) {
    std::lock_guard lock(addressesMutex_);
    addresses_[ToLowerUtf8(host.name)] = host.address;
  }
  // As the user where there are credentials, then as guest.
  std::vector<std::optional<SmbCredentials>> identities;
  if (options_.credentials) identities.push_back(options_.credentials->CredentialsFor(host.name, ""));
  identities.push_back(std::nullopt);
  for (size_t i = 0; i < identities.size() && !stop; ++i) {
    ShareListing out;
    std::vector<DirEntry> entries;
    // Each host gets a listing process of its own, so hosts are walked side by side; without
    // the helper the listing runs here, one library call at a time.
    if (std::unique_ptr<SmbLister> lister = SmbLister::Start(identities[i], &stop)) {
      if (!host.address.empty() && host.address != host.name) lister->SetHostAddress(host.name, host.address);
      FsResult<std::vector<DirEntry>> shares = lister->Shares(host.name);
      error = shares.error;
      // A host that does not answer is not asked again as someone else.
      if (IsHostLostError(shares.error)) return std::nullopt;
      if (!shares.ok()) continue;
      entries = std::move(shares.value);
      // Further helpers, as the same identity, list folders of the host side by side.
      auto start = [identity = identities[i], host, &stop]() {
        std::unique_ptr<SmbLister> more = SmbLister::Start(identity, &stop);
        if (more && !host.address.empty() && host.address != host.name) more->SetHostAddress(host.name, host.address);
        return more;
      };
      out.owner = std::make_shared<SmbListerPool>(std::move(lister), start, kListersPerHost, &stop);
      out.files = out.owner.get();
    } else {
      SmbFileSystem* fs = identities[i] ? &asUser_ : &asGuest_;
      auto listing = fs->List("\\\\" + host.name);
      error = listing.error;
      if (IsHostLostError(listing.error)) return std::nullopt;
      if (!listing.ok()) continue;
      while (auto e = listing.value->Next()) entries.push_back(std::move(*e));
      out.files = fs;
    }
    for (const DirEntry& e : entries) out.shares.push_back({e.name, e.comment, e.kind == EntryKind::Share});
    error = 0;
    return out;
  }
  if (stop) error = ECANCELED;
  return std::nullopt;
}

FsResult<FileStatus> SmbNetwork::StatusOf(const std::string& path, const std::atomic<bool>& stop) {
  const std::optional<NetworkPath> parsed = ParseNetworkPath(path);
  if (!parsed || parsed->share.empty()) return {{}, ENOENT};
  std::string address;
  {
    std::lock_guard lock(addressesMutex_);
    auto it = addresses_.find(ToLowerUtf8(parsed->host));
    if (it != addresses_.end()) address = it->second;
  }
  if (!address.empty() && !AnswersOn445(address, options_.connectTimeoutMs * 3)) return {{}, EHOSTUNREACH};
  std::vector<std::optional<SmbCredentials>> identities;
  if (options_.credentials) identities.push_back(options_.credentials->CredentialsFor(parsed->host, parsed->share));
  identities.push_back(std::nullopt);
  FsResult<FileStatus> result{{}, ECANCELED};
  for (size_t i = 0; i < identities.size() && !stop; ++i) {
    if (std::unique_ptr<SmbLister> lister = SmbLister::Start(identities[i], &stop)) {
      if (!address.empty() && address != parsed->host) lister->SetHostAddress(parsed->host, address);
      result = lister->Status(path);
    } else {
      if (!address.empty() && address != parsed->host) SmbFileSystem::SetHostAddress(parsed->host, address);
      result = (identities[i] ? asUser_ : asGuest_).Status(path);
    }
    // Only a refusal is worth asking again as someone else.
    if (result.error != EACCES && result.error != EPERM) break;
  }
  if (stop && !result.ok()) result.error = ECANCELED;
  return result;
}

}  // namespace lan
