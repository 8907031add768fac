#include "lanorama/ui/NetworkSettings.h"

namespace lan::lanorama {

namespace {

// Entries hold no blanks (hosts and ranges are checked before they are stored), so one blank
// between them is enough.
std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : " ") + s;
  return out;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = text.find_first_not_of(' ', i);
    if (start == std::string::npos) break;
    const size_t end = text.find(' ', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    i = end == std::string::npos ? text.size() : end;
  }
  return out;
}

}  // namespace

NetworkSettings NetworkSettings::Read(const SettingsStore& store) {
  NetworkSettings s;
  s.hosts = Split(store.ReadString(kNetworkKey, "Hosts").value_or(""));
  s.ranges = Split(store.ReadString(kNetworkKey, "Ranges").value_or(""));
  s.wsDiscovery = store.ReadDword(kNetworkKey, "WSDiscovery").value_or(1) != 0;
  s.avahi = store.ReadDword(kNetworkKey, "Avahi").value_or(1) != 0;
  s.browseList = store.ReadDword(kNetworkKey, "BrowseList").value_or(1) != 0;
  return s;
}

bool NetworkSettings::Write(SettingsStore& store) const {
  return store.CreateKey(kNetworkKey) && store.WriteString(kNetworkKey, "Hosts", Join(hosts)) &&
         store.WriteString(kNetworkKey, "Ranges", Join(ranges)) &&
         store.WriteDword(kNetworkKey, "WSDiscovery", wsDiscovery ? 1 : 0) &&
         store.WriteDword(kNetworkKey, "Avahi", avahi ? 1 : 0) &&
         store.WriteDword(kNetworkKey, "BrowseList", browseList ? 1 : 0);
}

void NetworkSettings::ApplyTo(SmbNetworkOptions& options) const {
  options.hosts = hosts;
  options.ranges = ranges;
  options.wsDiscovery = wsDiscovery;
  options.avahi = avahi;
  options.browseList = browseList;
  options.discovery = wsDiscovery || avahi || browseList;
}

}  // namespace lan::lanorama
