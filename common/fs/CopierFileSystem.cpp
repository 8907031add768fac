#include "common/fs/CopierFileSystem.h"

#include "common/fs/LocalFileSystem.h"

namespace lan {

namespace {

std::shared_ptr<SmbCredentialsProvider> ProviderFor(const std::optional<SmbCredentials>& user) {
  if (!user) return std::make_shared<GuestCredentials>();
  return std::make_shared<FixedCredentials>(*user);
}

}  // namespace

CopierFileSystem::CopierFileSystem(const std::optional<SmbCredentials>& user, CredentialsAsker* asker)
    : asUser_(ProviderFor(user)),
      asGuest_(std::make_shared<GuestCredentials>()),
      given_(std::make_shared<ServerCredentials>()),
      asAsked_(given_),
      network_(asUser_, asGuest_),
      routing_(LocalFileSystem::Instance(), network_) {
  if (asker == nullptr) return;
  network_.AskWhenRefused(
      asAsked_,
      [given = given_](const std::string& server, const SmbCredentials& answer) {
        given->Set(SmbFileSystem::CredentialsNameFor(server), answer);
      },
      *asker);
}

}  // namespace lan
