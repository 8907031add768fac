#pragma once
// What every FileSystem must do alike. A test program instantiates FileSystemContract with the
// targets it has (local, through FaultyFileSystem, over SMB).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/fs/FileSystem.h"

namespace lan::test {

struct FsTarget {
  std::string name;
  // Why the target cannot be tested here ("" when it can); checked before each test.
  std::function<std::string()> unavailable;
  std::function<FileSystem&()> fs;
  // A fresh, empty folder for one test, in the target's own path form.
  std::function<std::string()> newFolder;
};

class FileSystemContract : public ::testing::TestWithParam<FsTarget> {
 protected:
  void SetUp() override;

  FileSystem& fs() { return GetParam().fs(); }
  std::string Path(const std::string& name) const;
  // Writes a whole file through the file system under test.
  void Put(const std::string& path, const std::string& content);
  std::string Get(const std::string& path);

  std::string folder_;
};

std::string TargetName(const ::testing::TestParamInfo<FsTarget>& info);

}  // namespace lan::test

namespace lan::test {
inline void PrintTo(const FsTarget& target, std::ostream* os) { *os << target.name; }
}  // namespace lan::test
