#pragma once
// The user, asked who to be on a server that let in neither the stored credentials nor the
// guest. Only windows ask; the console copiers never do.

#include <optional>
#include <string>

#include "common/fs/SmbCredentials.h"

namespace lan {

class CredentialsAsker {
 public:
  virtual ~CredentialsAsker() = default;
  // Called on a copy's thread, which waits for the answer; nothing when the user declined.
  // `server` is the host as the path names it.
  virtual std::optional<SmbCredentials> Ask(const std::string& server, const std::string& share) = 0;
};

}  // namespace lan
