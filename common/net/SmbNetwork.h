#pragma once
// The real network: computers found by a WS-Discovery probe (what Windows and wsdd answer),
// by Avahi's _smb._tcp announcements where avahi-browse is installed, in the NetBIOS browse
// lists where the network still serves them, and the hosts and IPv4 ranges the user names (a
// bounded sweep of TCP port 445). Shares and files through
// libsmbclient: first with the user's credentials where there are any, then as guest.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/fs/SmbCredentials.h"
#include "common/fs/SmbFileSystem.h"
#include "common/net/NetworkBrowser.h"

namespace lan {

struct SmbNetworkOptions {
  std::vector<std::string> hosts;   // names or addresses, kept as the user wrote them
  std::vector<std::string> ranges;  // "10.0.0.0/24" or "10.0.0.1-10.0.0.40"
  bool discovery = true;            // WS-Discovery and Avahi
  // Which discovery sources, when `discovery` is on.
  bool wsDiscovery = true;          // a WS-Discovery probe (Windows, wsdd)
  bool avahi = true;                // mDNS _smb._tcp announcements, through avahi-browse
  bool browseList = true;           // the NetBIOS browse lists where SMB1 still serves them
  int probeTimeoutMs = 1500;        // how long discovery listens for answers
  int connectTimeoutMs = 400;       // one TCP probe of port 445
  std::shared_ptr<SmbCredentialsProvider> credentials;  // the user's stored ones, or none
};

class SmbNetwork final : public NetworkBrowser {
 public:
  explicit SmbNetwork(SmbNetworkOptions options);

  bool EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) override;
  std::optional<ShareListing> ListShares(const HostInfo& host, const std::atomic<bool>& stop) override;
  // A host with an address that does not take a connection on 445 gives that connection's error
  // (ECONNREFUSED, ETIMEDOUT, ...); one that refuses the user and the guest, the guest's error.
  std::optional<ShareListing> ListSharesOrError(const HostInfo& host, const std::atomic<bool>& stop,
                                                int& error) override;
  // As the user, then as guest where the user is refused; through a listing helper, so that a
  // server that stops answering costs no more than `stop` allows.
  FsResult<FileStatus> StatusOf(const std::string& path, const std::atomic<bool>& stop) override;

  // At most this many addresses are swept, all ranges together.
  static constexpr size_t kMaxSweep = 65536;
  // Expands "a.b.c.d/nn" or "a.b.c.d-e.f.g.h" into addresses (at most kMaxSweep); empty when
  // the text is neither, or holds more, and then `error` (if given) says which.
  static std::vector<std::string> ExpandRange(const std::string& range, std::string* error = nullptr);
  // Whether TCP port 445 of `address` accepts a connection within the timeout.
  static bool AnswersOn445(const std::string& address, int timeoutMs);
  // The same, saying why not: 0, or ECONNREFUSED, ETIMEDOUT, EHOSTUNREACH, ...; ECANCELED when
  // `stop` (may be null) turned true first.
  static int ConnectTo445(const std::string& address, int timeoutMs, const std::atomic<bool>* stop);

 private:
  SmbNetworkOptions options_;
  SmbFileSystem asUser_;
  SmbFileSystem asGuest_;
  // Where each listed host answered (by lower-case name), for StatusOf.
  std::mutex addressesMutex_;
  std::map<std::string, std::string> addresses_;
};

// Addresses that answered a WS-Discovery probe within the timeout.
std::vector<std::string> WsDiscoveryProbe(int timeoutMs);

}  // namespace lan
