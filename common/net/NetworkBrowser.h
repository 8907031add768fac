#pragma once
// The network neighbourhood as the search sees it: the computers, each computer's shares, and
// the file system through which a share is walked.

#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/fs/FileSystem.h"

namespace lan {

struct HostInfo {
  std::string name;     // as shown and used in paths: "\\name\share"
  std::string address;  // where it answered; empty when only the name is known
};

struct ShareInfo {
  std::string name;
  std::string comment;
  bool disk = true;  // false for printer, IPC and other shares: never walked
};

struct ShareListing {
  std::vector<ShareInfo> shares;
  FileSystem* files = nullptr;  // walks this host's shares (as the identity that was let in)
  std::shared_ptr<FileSystem> owner;  // keeps `files` alive where the listing made it
};

// Whether a listing error means the host itself is gone (it stopped answering, refused or
// dropped the connection, or the process that listed it died), not just one folder.
inline bool IsHostLostError(int error) {
  switch (error) {
    case ETIMEDOUT: case ECONNREFUSED: case ECONNRESET: case ECONNABORTED: case EHOSTUNREACH:
    case EHOSTDOWN: case ENETUNREACH: case ENETDOWN: case ENOTCONN: case EPIPE: case ECANCELED:
      return true;
    default:
      return false;
  }
}

class NetworkBrowser {
 public:
  virtual ~NetworkBrowser() = default;
  // The computers of the network; false when no listing could be had at all. `stop` turning true
  // (the program is closing) cuts the listing short.
  virtual bool EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) = 0;
  // The host's shares, connecting as needed (as is, with the user's credentials, then as guest);
  // nothing when the host lets nobody in or does not answer. `stop` turning true ends the
  // listing and every later request of the returned file system.
  virtual std::optional<ShareListing> ListShares(const HostInfo& host, const std::atomic<bool>& stop) = 0;
  // ListShares, and when it gives nothing, why, as an errno value in `error`: ETIMEDOUT (no answer
  // within the time-out), ECONNREFUSED, EACCES (the user and the guest were both refused),
  // EHOSTUNREACH, ECANCELED (cut short by `stop`), ... 0 where the network cannot tell; 0 too
  // when it gives a listing.
  virtual std::optional<ShareListing> ListSharesOrError(const HostInfo& host, const std::atomic<bool>& stop,
                                                         int& error) {
    std::optional<ShareListing> listing = ListShares(host, stop);
    error = 0;
    return listing;
  }
  // The status of a file, folder or share that a search of this network found (a result's
  // path), reached the way the search reaches it. `stop` turning true ends the wait
  // (ECANCELED where the wait can be cut short). Networks that cannot tell give ENOSYS.
  virtual FsResult<FileStatus> StatusOf(const std::string& path, const std::atomic<bool>& stop) {
    (void)path;
    (void)stop;
    return {{}, ENOSYS};
  }
};

}  // namespace lan
