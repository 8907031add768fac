#pragma once
// What the Options dialog keeps about the network to search: the hosts and address ranges the
// user names and the discovery sources to ask. Stored beside the window's settings, under
// "Software\QV\Lanorama\Network"; the credentials are never here (UserCredentialStore).

#include <string>
#include <vector>

#include "common/net/SmbNetwork.h"
#include "common/settings/SettingsStore.h"

namespace lan::lanorama {

inline constexpr const char* kNetworkKey = "Software\\QV\\Lanorama\\Network";

struct NetworkSettings {
  std::vector<std::string> hosts;
  std::vector<std::string> ranges;
  bool wsDiscovery = true;
  bool avahi = true;
  bool browseList = true;

  // Missing values keep their defaults: no hosts, no ranges, every discovery source.
  static NetworkSettings Read(const SettingsStore& store);
  bool Write(SettingsStore& store) const;

  // Into the options a search takes (credentials left as they are).
  void ApplyTo(SmbNetworkOptions& options) const;

  bool operator==(const NetworkSettings&) const = default;
};

}  // namespace lan::lanorama
