#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/fs/FaultyFileSystem.h"
#include "common/fs/LocalFileSystem.h"
#include "common/fs/RoutingFileSystem.h"
#include "common/fs/SmbFileSystem.h"
#include "tests/support/FileSystemContract.h"
#include "tests/support/TempDir.h"

namespace lan::test {
namespace {

std::string NewLocalFolder() {
  static std::vector<std::unique_ptr<TempDir>> dirs;  // removed when the program ends
  dirs.push_back(std::make_unique<TempDir>());
  return dirs.back()->path();
}

FaultyFileSystem& FaultFree() {
  static FaultyFileSystem fs(LocalFileSystem::Instance());
  return fs;
}

INSTANTIATE_TEST_SUITE_P(
    Local, FileSystemContract,
    ::testing::Values(
        FsTarget{"Local", nullptr, [] () -> FileSystem& { return LocalFileSystem::Instance(); },
                 NewLocalFolder},
        FsTarget{"ThroughFaultyWithoutFaults", nullptr,
                 [] () -> FileSystem& { return FaultFree(); }, NewLocalFolder}),
    TargetName);

TEST(RoutingFileSystem, PicksByPathForm) {
  SmbFileSystem smb;
  RoutingFileSystem router(LocalFileSystem::Instance(), smb);
  EXPECT_EQ(&router.For("/tmp/x"), &LocalFileSystem::Instance());
  EXPECT_EQ(&router.For("relative/x"), &LocalFileSystem::Instance());
  EXPECT_EQ(&router.For("\\\\host\\share\\x"), &smb);
  EXPECT_EQ(&router.For("//host/share/x"), &smb);
  EXPECT_EQ(&router.For("smb://host/share/x"), &smb);

  TempDir dir;
  WriteLocalFile(dir / "a.txt", "abc");
  EXPECT_EQ(router.Status(dir / "a.txt").value.size, 3);
}

}  // namespace
}  // namespace lan::test
