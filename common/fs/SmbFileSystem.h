#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/fs/FileSystem.h"
#include "common/fs/SmbCredentials.h"

namespace lan {

// Files on SMB shares through libsmbclient. Takes "\\host\share\...", "//host/share/..." and
// "smb://host/share/..." paths. Listing "\\host" gives the host's shares with their comments.
//
// libsmbclient is not thread-safe: every call holds one process-wide lock, so the threads of one
// SmbFileSystem share one library context and its connections, which every file, folder and
// thread reuses. Files may move between threads.
class SmbFileSystem final : public FileSystem {
 public:
  explicit SmbFileSystem(std::shared_ptr<SmbCredentialsProvider> credentials = nullptr);
  ~SmbFileSystem() override;

  // The address a host name stands for, where no name service may know it (the address that
  // discovery saw, or a test host). Process-wide; an empty address forgets the name.
  static void SetHostAddress(const std::string& host, const std::string& address);

  // The servers of the NetBIOS browse lists that the network still serves (SMB1 only, which
  // current servers turn off): every workgroup's servers, by name.
  static std::vector<std::string> BrowseListServers(int timeoutMs);

  // The address SetHostAddress gave `host`, or `host` itself.
  static std::string AddressFor(const std::string& host);

  // The server name that a credentials provider is asked about for `host` (a name the address
  // was given for where there is one).
  static std::string CredentialsNameFor(const std::string& host);

  // The smb:// URL that a path is opened as. It never holds credentials.
  static std::string UrlFor(const std::string& path);

  FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override;
  FsResult<FileStatus> Status(const std::string& path) override;
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override;
  int CreateFolder(const std::string& path) override;
  int SetTimes(const std::string& path, const FileTimes& times) override;
  int SetReadOnly(const std::string& path, bool readOnly) override;
  int Remove(const std::string& path) override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace lan
