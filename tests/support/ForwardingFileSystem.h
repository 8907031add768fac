#pragma once

#include "common/fs/FileSystem.h"

namespace lan::test {

// Hands every call to another file system: a test's file system overrides only the calls whose
// answers it changes.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override {
    return inner_.Open(path, mode);
  }
  FsResult<FileStatus> Status(const std::string& path) override { return inner_.Status(path); }
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override {
    return inner_.List(folder);
  }
  int CreateFolder(const std::string& path) override { return inner_.CreateFolder(path); }
  int SetTimes(const std::string& path, const FileTimes& times) override {
    return inner_.SetTimes(path, times);
  }
  int SetReadOnly(const std::string& path, bool readOnly) override {
    return inner_.SetReadOnly(path, readOnly);
  }
  int Remove(const std::string& path) override { return inner_.Remove(path); }

 protected:
  FileSystem& inner_;
};

}  // namespace lan::test
