#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace lan::test {
namespace {

const OpenMode kWriteModes[] = {OpenMode::CreateNew, OpenMode::Truncate, OpenMode::Append, OpenMode::ReadWrite};

// Whatever sits at a destination's name that is not a plain file is refused by every open for
// writing, and nothing behind it changes: a link to someone's file, a link to nowhere (which
// would create its target), a pipe (which would block the open), a folder.
TEST(LocalDestination, NothingButAPlainFileIsOpenedForWriting) {
  TempDir dir;
  WriteLocalFile(dir / "theirs.txt", "not yours");
  ASSERT_EQ(symlink((dir / "theirs.txt").c_str(), (dir / "link.txt").c_str()), 0);
  ASSERT_EQ(symlink((dir / "nowhere.txt").c_str(), (dir / "dangling.txt").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0700), 0);
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {
      {"link.txt", kDestinationIsLink},
      {"dangling.txt", kDestinationIsLink},
      {"pipe", kDestinationNotRegular},
      {"folder", EISDIR},
  };
  for (const Case& c : cases) {
    for (OpenMode mode : kWriteModes) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(static_cast<int>(mode)));
      FsResult<std::unique_ptr<File>> f = LocalFileSystem::Instance().Open(dir / c.name, mode);
      EXPECT_FALSE(f.ok());
      // A new file refuses any name that is taken.
      EXPECT_EQ(f.error, mode == OpenMode::CreateNew ? EEXIST : c.error);
    }
  }
  EXPECT_EQ(ReadLocalFile(dir / "theirs.txt"), "not yours");
  EXPECT_FALSE(LocalFileSystem::Instance().Status(dir / "nowhere.txt").ok());
  EXPECT_EQ(LocalFileSystem::Instance().Open(dir / "pipe", OpenMode::Read).error, kDestinationNotRegular)
      << "nor is a pipe read as a source, which would wait for a writer";
  // By name, times and read-only are not set through a link either.
  struct stat before {};
  ASSERT_EQ(stat((dir / "theirs.txt").c_str(), &before), 0);
  EXPECT_NE(LocalFileSystem::Instance().SetReadOnly(dir / "link.txt", true), 0);
  EXPECT_NE(LocalFileSystem::Instance().SetTimes(dir / "link.txt", {.lastWrite = 1'000'000'000}), 0);
  struct stat after {};
  ASSERT_EQ(stat((dir / "theirs.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

// A file another copy writes (its open-file-description lock, as another process holds it) is
// refused by every open for writing and not emptied; this process's own opens share their lock
// and keep it until the last of them is closed.
TEST(LocalDestination, OneWriterAtATime) {
  TempDir dir;
  const std::string path = dir / "film.avi";
  WriteLocalFile(path, "half a film");
  auto lockedElsewhere = [&] {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(fd, F_OFD_GETLK, &whole), 0);
    ::close(fd);
    return whole.l_type != F_UNLCK;
  };
  {
    int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &whole), 0);
    for (OpenMode mode : {OpenMode::Truncate, OpenMode::Append, OpenMode::ReadWrite}) {
      EXPECT_EQ(LocalFileSystem::Instance().Open(path, mode).error, kDestinationBeingWritten);
    }
    EXPECT_EQ(ReadLocalFile(path), "half a film");
    EXPECT_TRUE(LocalFileSystem::Instance().Open(path, OpenMode::Read).ok()) << "reading is never held up";
    ::close(other);
  }
  FsResult<std::unique_ptr<File>> first = LocalFileSystem::Instance().Open(path, OpenMode::Append);
  ASSERT_TRUE(first.ok()) << ErrorText(first.error);
  FsResult<std::unique_ptr<File>> second = LocalFileSystem::Instance().Open(path, OpenMode::ReadWrite);
  ASSERT_TRUE(second.ok()) << "this process's own opens share the lock";
  EXPECT_TRUE(lockedElsewhere());
  first.value->Close();
  EXPECT_TRUE(lockedElsewhere()) << "held while one open is left";
  second.value->Close();
  EXPECT_FALSE(lockedElsewhere());
}

}  // namespace
}  // namespace lan::test
