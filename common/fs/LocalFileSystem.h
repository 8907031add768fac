#pragma once

#include "common/fs/FileSystem.h"

namespace lan {

// Files of the local machine through POSIX calls. A name that begins with a dot counts as
// hidden; a file without the owner's write bit counts as read-only.
class LocalFileSystem final : public FileSystem {
 public:
  static LocalFileSystem& Instance();

  FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override;
  FsResult<FileStatus> Status(const std::string& path) override;
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override;
  int CreateFolder(const std::string& path) override;
  int SetTimes(const std::string& path, const FileTimes& times) override;
  int SetReadOnly(const std::string& path, bool readOnly) override;
  int Remove(const std::string& path) override;
};

}  // namespace lan
