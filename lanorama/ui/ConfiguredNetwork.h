#pragma once
// The network the window searches: the hosts, ranges and discovery sources kept by Options and
// the user's stored credentials, read afresh when each search lists its hosts, so that a search
// started after Options' OK uses what was stored there. What the command line gives for this run
// (--host and --range together, --no-discovery, --credentials) takes the place of the stored
// values and is never stored.

#include <functional>
#include <memory>
#include <mutex>

#include "common/net/NetworkBrowser.h"
#include "common/net/SmbNetwork.h"
#include "common/settings/SettingsStore.h"

namespace lan::lanorama {

class ConfiguredNetwork final : public NetworkBrowser {
 public:
  // Makes the network of one search from its options (an SmbNetwork; tests record them).
  using Factory = std::function<std::shared_ptr<NetworkBrowser>(const SmbNetworkOptions&)>;

  ConfiguredNetwork(std::shared_ptr<const SettingsStore> settings, SmbNetworkOptions thisRun,
                    Factory factory = nullptr);

  // The options the next search takes. Reads the credential store (a bounded wait on the
  // Secret Service): not for the GUI thread.
  SmbNetworkOptions OptionsForSearch() const;

  bool EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) override;
  std::optional<ShareListing> ListShares(const HostInfo& host, const std::atomic<bool>& stop) override;
  std::optional<ShareListing> ListSharesOrError(const HostInfo& host, const std::atomic<bool>& stop,
                                                int& error) override;
  FsResult<FileStatus> StatusOf(const std::string& path, const std::atomic<bool>& stop) override;

 private:
  std::shared_ptr<NetworkBrowser> Current();

  std::shared_ptr<const SettingsStore> settings_;
  SmbNetworkOptions thisRun_;
  Factory factory_;
  std::mutex mutex_;
  std::shared_ptr<NetworkBrowser> current_;  // the network of the latest search
};

}  // namespace lan::lanorama
