#pragma once
// The desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC ...) through libsecret, loaded
// on first use so that the programs start without it and run where it is not installed. Holds at
// most one entry of ours: user and domain as attributes, the password as the secret. Every call
// is bounded: a service that does not answer within kTimeoutMs counts as absent, and a locked
// collection is never asked to unlock (no prompt pops up); the caller then keeps its own file.

#include <optional>
#include <string>

#include "common/fs/SmbCredentials.h"

namespace lan {

class SecretServiceKeyring {
 public:
  static constexpr int kTimeoutMs = 5000;

  enum class Status {
    Ok,           // done (a lookup may still have found nothing)
    Unavailable,  // no session bus, no libsecret, no service, no answer in time
    Locked,       // the service answers but our entry or its collection is locked
    Failed,       // the service answered with an error
  };

  Status Lookup(std::optional<SmbCredentials>& found, std::string& why);
  // Replaces whatever entry of ours is there.
  Status Store(const SmbCredentials& credentials, std::string& why);
  // Removes every entry of ours; Ok also when there was none.
  Status Clear(std::string& why);
};

}  // namespace lan
