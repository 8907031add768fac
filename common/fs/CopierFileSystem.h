#pragma once
// What the copier reads and writes through: local paths as they are, network paths with the
// user's SMB credentials where there are any, then as guest, then (in a window) as the user
// answers when asked.

#include <memory>
#include <optional>

#include "common/fs/RoutingFileSystem.h"
#include "common/fs/SmbCredentials.h"
#include "common/fs/SmbFileSystem.h"
#include "common/fs/UserThenGuestFileSystem.h"

namespace lan {

class CopierFileSystem {
 public:
  // Without credentials every share is asked as guest.
  explicit CopierFileSystem(const std::optional<SmbCredentials>& user, CredentialsAsker* asker = nullptr);

  FileSystem& fs() { return routing_; }

 private:
  SmbFileSystem asUser_;
  SmbFileSystem asGuest_;
  std::shared_ptr<ServerCredentials> given_;
  SmbFileSystem asAsked_;
  UserThenGuestFileSystem network_;
  RoutingFileSystem routing_;
};

}  // namespace lan
