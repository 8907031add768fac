#pragma once
// Who we are when a server asks. Credentials come from a provider, never from a URL, and are
// never logged.

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace lan {

struct SmbCredentials {
  std::string workgroup;
  std::string user;
  std::string password;
};

class SmbCredentialsProvider {
 public:
  virtual ~SmbCredentialsProvider() = default;
  // Credentials for a server (as named in the path) and share; nothing means guest.
  virtual std::optional<SmbCredentials> CredentialsFor(const std::string& server,
                                                       const std::string& share) = 0;
};

// Guest everywhere.
class GuestCredentials final : public SmbCredentialsProvider {
 public:
  std::optional<SmbCredentials> CredentialsFor(const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

// Credentials by server name (case-insensitive), guest for the rest.
class ServerCredentials final : public SmbCredentialsProvider {
 public:
  void Set(const std::string& server, SmbCredentials credentials);
  std::optional<SmbCredentials> CredentialsFor(const std::string& server,
                                               const std::string& share) override;

 private:
  std::mutex mutex_;
  std::map<std::string, SmbCredentials> byServer_;
};

// The same credentials for every server: what a credentials file gives.
class FixedCredentials final : public SmbCredentialsProvider {
 public:
  explicit FixedCredentials(SmbCredentials credentials) : credentials_(std::move(credentials)) {}
  std::optional<SmbCredentials> CredentialsFor(const std::string&, const std::string&) override {
    return credentials_;
  }

 private:
  SmbCredentials credentials_;
};

// The fields of a credentials file's text: "username = ...", "password = ...", "domain = ..."
// lines (smbclient's format); blanks around keys and values go, other lines are left out.
SmbCredentials ParseCredentialsText(const std::string& text);
// The text of a credentials file that holds these (the domain line only when there is one).
std::string CredentialsFileText(const SmbCredentials& credentials);

// Reads "username = ...", "password = ...", "domain = ..." lines (smbclient's format). The one
// rule for every credentials file, given (--credentials) or stored: refused, with the reason in
// `error`, unless the path names a regular file itself (not a symbolic link), owned by the
// user, that no one else may read or write. The checks are made on the opened file.
std::optional<SmbCredentials> LoadCredentialsFile(const std::string& path, std::string& error);

}  // namespace lan
