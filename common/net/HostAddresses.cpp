#include "common/net/HostAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "common/fs/SmbFileSystem.h"
#include "common/text/Text.h"

namespace lan {
namespace {

std::string AddressText(const struct sockaddr* sa) {
  char text[INET6_ADDRSTRLEN] = {};
  if (sa->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
  } else if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    // An IPv4 address written as IPv6 is that IPv4 address.
    if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
      inet_ntop(AF_INET, &in6->sin6_addr.s6_addr[12], text, sizeof text);
    } else {
      inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    }
  }
  return text;
}

std::vector<std::string> Resolve(const std::string& host) {
  std::vector<std::string> out;
  std::string name = host;
  // "[::1]" as a URL writes it.
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  // The address that discovery or a test gave a name no name service knows.
  name = SmbFileSystem::AddressFor(name);
  struct addrinfo hints {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) return out;
  for (struct addrinfo* a = list; a != nullptr; a = a->ai_next) {
    std::string text = AddressText(a->ai_addr);
    if (!text.empty()) out.push_back(text);
  }
  freeaddrinfo(list);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool IsLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address == "0.0.0.0" || address == "::";
}

// The addresses of this computer's interfaces, read again at most every few seconds (a copy of
// a folder asks for every file).
std::vector<std::string> OwnAddresses() {
  static std::mutex mutex;
  static auto* cached = new std::vector<std::string>;
  static std::chrono::steady_clock::time_point readAt;
  std::lock_guard lock(mutex);
  const auto now = std::chrono::steady_clock::now();
  if (!cached->empty() && now - readAt < std::chrono::seconds(10)) return *cached;
  cached->clear();
  struct ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) == 0) {
    for (struct ifaddrs* i = interfaces; i != nullptr; i = i->ifa_next) {
      if (i->ifa_addr == nullptr) continue;
      std::string text = AddressText(i->ifa_addr);
      if (!text.empty()) cached->push_back(std::move(text));
    }
    freeifaddrs(interfaces);
  }
  readAt = now;
  return *cached;
}

}  // namespace

std::vector<std::string> AddressesOf(const std::string& host) {
  static std::mutex mutex;
  static auto* known = new std::map<std::string, std::vector<std::string>>;
  const std::string key = ToLowerUtf8(host);
  {
    std::lock_guard lock(mutex);
    if (auto it = known->find(key); it != known->end()) return it->second;
  }
  std::vector<std::string> addresses = Resolve(host);  // outside the lock: it may take a while
  std::lock_guard lock(mutex);
  return known->emplace(key, std::move(addresses)).first->second;
}

bool IsSameServer(const std::string& a, const std::string& b) {
  if (ToLowerUtf8(a) == ToLowerUtf8(b)) return true;
  std::vector<std::string> x = AddressesOf(a), y = AddressesOf(b);
  for (const std::string& address : x) {
    if (std::find(y.begin(), y.end(), address) != y.end()) return true;
  }
  return false;
}

bool IsThisComputer(const std::string& host) {
  const std::string lower = ToLowerUtf8(host);
  if (lower == "localhost") return true;
  char own[256] = {};
  if (gethostname(own, sizeof own - 1) == 0 && lower == ToLowerUtf8(own)) return true;
  std::vector<std::string> addresses = AddressesOf(host);
  if (std::any_of(addresses.begin(), addresses.end(), IsLoopback)) return true;
  const std::vector<std::string> interfaces = OwnAddresses();
  return std::any_of(addresses.begin(), addresses.end(), [&](const std::string& a) {
    return std::find(interfaces.begin(), interfaces.end(), a) != interfaces.end();
  });
}

}  // namespace lan
