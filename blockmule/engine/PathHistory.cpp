#include "blockmule/engine/PathHistory.h"

#include "common/text/Text.h"

namespace lan::blockmule {

PathHistory PathHistory::Parse(const std::string& stored) {
  PathHistory h;
  size_t at = 0;
  while (at < stored.size()) {
    size_t newline = stored.find('\n', at);
    const size_t end = newline == std::string::npos ? stored.size() : newline;
    std::string entry = stored.substr(at, end - at);
    if (entry.empty()) break;
    h.entries_.insert(h.entries_.begin(), entry);  // each entry goes on top: the last stored ends there
    if (newline == std::string::npos || (newline + 1 < stored.size() && stored[newline + 1] == '\n')) break;
    at = newline + 1;
  }
  if (h.entries_.size() > kMaxEntries) h.entries_.resize(kMaxEntries);
  return h;
}

std::string PathHistory::Stored() const {
  std::string out;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) out += *it + "\n";
  return out + "\n\n\n";
}

void PathHistory::Use(const std::string& path) {
  if (path.empty() || path.find('\n') != std::string::npos) return;  // the stored text could not hold it
  const std::string key = ToLowerUtf8(path);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (ToLowerUtf8(*it) == key) {
      entries_.erase(it);
      break;
    }
  }
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
}

}  // namespace lan::blockmule
