#pragma once

#include "common/fs/FileSystem.h"
#include "common/net/NetworkBrowser.h"

namespace lan {

// A network made of a local folder: its sub-folders are the hosts, theirs the shares. A share's
// comment is the first line of "<share>.comment" beside the share's folder. For tests and the
// demo; "\\host\share\path" maps to "<root>/host/share/path".
class FolderNetwork final : public NetworkBrowser, private FileSystem {
 public:
  explicit FolderNetwork(std::string root);

  bool EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) override;
  std::optional<ShareListing> ListShares(const HostInfo& host, const std::atomic<bool>& stop) override;
  // A host folder that cannot be listed gives the local error (EACCES, ENOENT, ...).
  std::optional<ShareListing> ListSharesOrError(const HostInfo& host, const std::atomic<bool>& stop,
                                                int& error) override;
  FsResult<FileStatus> StatusOf(const std::string& path, const std::atomic<bool>&) override {
    return Status(path);
  }

  // The local path a network path stands for ("" when it is not one of this network's).
  std::string LocalPath(const std::string& networkPath) const;

 private:
  FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override;
  FsResult<FileStatus> Status(const std::string& path) override;
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override;
  int CreateFolder(const std::string& path) override;
  int SetTimes(const std::string& path, const FileTimes& times) override;
  int SetReadOnly(const std::string& path, bool readOnly) override;
  int Remove(const std::string& path) override;
  // Local folders list from any thread: walks keep several listings in flight, as over SMB.
  int ListingsAtOnce() const override { return 4; }

  std::string root_;
};

}  // namespace lan
