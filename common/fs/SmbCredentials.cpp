#include "common/fs/SmbCredentials.h"

#include "common/text/Text.h"

namespace lan {

void ServerCredentials::Set(const std::string& server, SmbCredentials credentials) {
  std::lock_guard lock(mutex_);
  byServer_[ToLowerUtf8(server)] = std::move(credentials);
}

std::optional<SmbCredentials> ServerCredentials::CredentialsFor(const std::string& server,
                                                                const std::string&) {
  std::lock_guard lock(mutex_);
  auto it = byServer_.find(ToLowerUtf8(server));
  if (it == byServer_.end()) return std::nullopt;
  return it->second;
}

}  // namespace lan
