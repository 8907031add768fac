#include "common/fs/CopierFileSystem.h"

#include "common/fs/LocalFileSystem.h"

namespace lan {

namespace {

std::shared_ptr<SmbCredentialsProvider> ProviderFor(const std::optional<SmbCredentials>& user) {
  if (!user) return std::make_shared<GuestCredentials>();
  return std::make_shared<FixedCredentials>(*user);
}

}  // namespace

CopierFileSystem::CopierFileSystem(const std::optional<SmbCredentials>& user)
    : asUser_(ProviderFor(user)),
      asGuest_(std::make_shared<GuestCredentials>()),
      network_(asUser_, asGuest_),
      routing_(LocalFileSystem::Instance(), network_) {}

}  // namespace lan
