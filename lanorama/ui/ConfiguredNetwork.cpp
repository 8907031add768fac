#include "lanorama/ui/ConfiguredNetwork.h"

#include "common/settings/UserCredentialStore.h"
#include "lanorama/ui/NetworkSettings.h"

namespace lan::lanorama {

ConfiguredNetwork::ConfiguredNetwork(std::shared_ptr<const SettingsStore> settings, SmbNetworkOptions thisRun,
                                     Factory factory)
    : settings_(std::move(settings)), thisRun_(std::move(thisRun)), factory_(std::move(factory)) {
  if (!factory_) {
    factory_ = [](const SmbNetworkOptions& o) { return std::make_shared<SmbNetwork>(o); };
  }
}

SmbNetworkOptions ConfiguredNetwork::OptionsForSearch() const {
  SmbNetworkOptions options = thisRun_;
  NetworkSettings::Read(*settings_).ApplyTo(options);
  // Hosts and ranges named for this run are the whole list of this run.
  if (!thisRun_.hosts.empty() || !thisRun_.ranges.empty()) {
    options.hosts = thisRun_.hosts;
    options.ranges = thisRun_.ranges;
  }
  if (!thisRun_.discovery) options.discovery = false;
  if (!options.credentials) {
    // A file others may read is refused here as by lanorama-cli; the search then goes as guest
    // and Options tells why.
    std::string error;
    if (auto stored = LoadUserCredentials(error)) options.credentials = std::make_shared<FixedCredentials>(*stored);
  }
  return options;
}

bool ConfiguredNetwork::EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) {
  std::shared_ptr<NetworkBrowser> network = factory_(OptionsForSearch());
  {
    std::lock_guard lock(mutex_);
    current_ = network;
  }
  return network->EnumerateHosts(hosts, stop);
}

std::shared_ptr<NetworkBrowser> ConfiguredNetwork::Current() {
  {
    std::lock_guard lock(mutex_);
    if (current_) return current_;
  }
  std::shared_ptr<NetworkBrowser> network = factory_(OptionsForSearch());
  std::lock_guard lock(mutex_);
  if (!current_) current_ = network;
  return current_;
}

std::optional<ShareListing> ConfiguredNetwork::ListShares(const HostInfo& host, const std::atomic<bool>& stop) {
  int error = 0;
  return ListSharesOrError(host, stop, error);
}

std::optional<ShareListing> ConfiguredNetwork::ListSharesOrError(const HostInfo& host, const std::atomic<bool>& stop,
                                                                 int& error) {
  std::shared_ptr<NetworkBrowser> network = Current();
  std::optional<ShareListing> listing = network->ListSharesOrError(host, stop, error);
  if (listing && listing->files != nullptr) {
    // The walk may outlast this search's network in current_: the listing keeps it alive.
    auto keep = std::make_shared<std::pair<std::shared_ptr<NetworkBrowser>, std::shared_ptr<FileSystem>>>(
        network, listing->owner);
    listing->owner = std::shared_ptr<FileSystem>(keep, listing->files);
  }
  return listing;
}

FsResult<FileStatus> ConfiguredNetwork::StatusOf(const std::string& path, const std::atomic<bool>& stop) {
  return Current()->StatusOf(path, stop);
}

}  // namespace lan::lanorama
