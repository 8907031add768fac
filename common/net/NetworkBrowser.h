#pragma once
// The network neighbourhood as the search sees it: the computers, each computer's shares, and
// the file system through which a share is walked.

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
  bool disk = true;  // false for printer, IPC and other shares
};

struct ShareListing {
  std::vector<ShareInfo> shares;
  FileSystem* files = nullptr;  // walks this host's shares (as the identity that was let in)
  std::shared_ptr<FileSystem> owner;  // keeps `files` alive where the listing made it
};

class NetworkBrowser {
 public:
  virtual ~NetworkBrowser() = default;
  // The computers of the network; false when no listing could be had at all.
  virtual bool EnumerateHosts(std::vector<HostInfo>& hosts) = 0;
  // The host's shares, connecting as needed (as is, with the user's credentials, then as guest);
  // nothing when the host lets nobody in.
  virtual std::optional<ShareListing> ListShares(const HostInfo& host) = 0;
};

}  // namespace lan
