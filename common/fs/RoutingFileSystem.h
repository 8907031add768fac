#pragma once

#include "common/fs/FileSystem.h"

namespace lan {

// Sends network paths ("\\host\...", "//host/...", "smb://...") to one file system and every
// other path to another: what the programs use, so that a path of any form just works.
class RoutingFileSystem final : public FileSystem {
 public:
  RoutingFileSystem(FileSystem& local, FileSystem& network) : local_(local), network_(network) {}

  FileSystem& For(const std::string& path);

  FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override {
    return For(path).Open(path, mode);
  }
  FsResult<FileStatus> Status(const std::string& path) override { return For(path).Status(path); }
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override {
    return For(folder).List(folder);
  }
  int CreateFolder(const std::string& path) override { return For(path).CreateFolder(path); }
  int SetTimes(const std::string& path, const FileTimes& times) override {
    return For(path).SetTimes(path, times);
  }
  int SetReadOnly(const std::string& path, bool readOnly) override {
    return For(path).SetReadOnly(path, readOnly);
  }
  int Remove(const std::string& path) override { return For(path).Remove(path); }

 private:
  FileSystem& local_;
  FileSystem& network_;
};

}  // namespace lan
