#include "tests/support/FileSystemContract.h"

#include <algorithm>
#include <map>

#include "common/paths/Paths.h"
#include "tests/support/TestNet.h"

namespace lan::test {

// Programs that link this file without file systems of their own to test.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FileSystemContract);

std::string TargetName(const ::testing::TestParamInfo<FsTarget>& info) { return info.param.name; }

void FileSystemContract::SetUp() {
  std::string reason = GetParam().unavailable ? GetParam().unavailable() : "";
  if (!reason.empty()) {
    if (UnderCi()) FAIL() << reason;
    GTEST_SKIP() << reason;
  }
  folder_ = GetParam().newFolder();
}

std::string FileSystemContract::Path(const std::string& name) const {
  return JoinPath(folder_, name);
}

void FileSystemContract::Put(const std::string& path, const std::string& content) {
  auto f = fs().Open(path, OpenMode::Truncate);
  ASSERT_TRUE(f.ok()) << path << ": " << ErrorText(f.error);
  auto w = f.value->Write(content.data(), content.size());
  ASSERT_TRUE(w.ok()) << ErrorText(w.error);
  ASSERT_EQ(w.value, content.size());
  ASSERT_EQ(f.value->Close(), 0);
}

std::string FileSystemContract::Get(const std::string& path) {
  auto f = fs().Open(path, OpenMode::Read);
  if (!f.ok()) return "<open failed: " + ErrorText(f.error) + ">";
  std::string out;
  char buf[7];  // an odd size, so that reads end inside the file
  for (;;) {
    auto r = f.value->Read(buf, sizeof buf);
    if (!r.ok()) return "<read failed: " + ErrorText(r.error) + ">";
    if (r.value == 0) break;
    out.append(buf, r.value);
  }
  return out;
}

TEST_P(FileSystemContract, WrittenBytesReadBackWithPositionsAndLength) {
  std::string content;
  for (int i = 0; i < 5000; ++i) content += static_cast<char>('a' + i % 26);
  auto f = fs().Open(Path("data.bin"), OpenMode::Truncate);
  ASSERT_TRUE(f.ok()) << ErrorText(f.error);
  for (size_t at = 0; at < content.size(); at += 1500) {
    size_t n = std::min<size_t>(1500, content.size() - at);
    auto w = f.value->Write(content.data() + at, n);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.value, n);
  }
  EXPECT_EQ(f.value->Tell().value, 5000);
  EXPECT_EQ(f.value->Length().value, 5000);
  EXPECT_EQ(f.value->Flush(), 0);
  EXPECT_EQ(f.value->Close(), 0);
  EXPECT_EQ(f.value->Close(), 0) << "a second close is harmless";

  EXPECT_EQ(Get(Path("data.bin")), content);

  auto r = fs().Open(Path("data.bin"), OpenMode::Read);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.value->Seek(4990), 0);
  char tail[32] = {};
  auto got = r.value->Read(tail, sizeof tail);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(tail, got.value), content.substr(4990));
  EXPECT_EQ(r.value->Read(tail, sizeof tail).value, 0u) << "end of file reads nothing";
  EXPECT_EQ(r.value->Tell().value, 5000);
  EXPECT_NE(r.value->Seek(-1), 0);
}

TEST_P(FileSystemContract, OpenModesTreatAnExistingFileAsDocumented) {
  struct Case {
    OpenMode mode;
    bool seekToStartFirst;
    int expectError;
    std::string expect;  // content after writing "XY"
  };
  const std::map<std::string, Case> cases = {
      {"create-new", {OpenMode::CreateNew, false, EEXIST, "12345"}},
      {"truncate", {OpenMode::Truncate, false, 0, "XY"}},
      {"append", {OpenMode::Append, true, 0, "12345XY"}},
      {"read-write", {OpenMode::ReadWrite, false, 0, "XY345"}},
  };
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    std::string path = Path(name);
    Put(path, "12345");
    auto f = fs().Open(path, c.mode);
    EXPECT_EQ(f.error, c.expectError) << ErrorText(f.error);
    if (f.ok()) {
      if (c.seekToStartFirst) {
        ASSERT_EQ(f.value->Seek(0), 0);
      }
      ASSERT_TRUE(f.value->Write("XY", 2).ok());
      f.value->Close();
    }
    EXPECT_EQ(Get(path), c.expect);
  }
  // Modes that create do so when the file is missing.
  for (OpenMode m : {OpenMode::CreateNew, OpenMode::Append, OpenMode::ReadWrite}) {
    std::string path = Path("new" + std::to_string(static_cast<int>(m)));
    auto f = fs().Open(path, m);
    ASSERT_TRUE(f.ok()) << ErrorText(f.error);
    f.value->Write("z", 1);
    f.value->Close();
    EXPECT_EQ(Get(path), "z");
  }
}

TEST_P(FileSystemContract, PositionsBeyondFourGibibytesAreExact) {
  const int64_t far = 5'000'000'000;
  auto f = fs().Open(Path("sparse.bin"), OpenMode::ReadWrite);
  ASSERT_TRUE(f.ok());
  ASSERT_EQ(f.value->Seek(far), 0);
  ASSERT_TRUE(f.value->Write("end", 3).ok());
  EXPECT_EQ(f.value->Tell().value, far + 3);
  EXPECT_EQ(f.value->Length().value, far + 3);
  ASSERT_EQ(f.value->Seek(far + 1), 0);
  char c[2] = {};
  ASSERT_EQ(f.value->Read(c, 2).value, 2u);
  EXPECT_EQ(std::string(c, 2), "nd");
  f.value->Close();
  auto st = fs().Status(Path("sparse.bin"));
  ASSERT_TRUE(st.ok());
  EXPECT_EQ(st.value.size, far + 3);
  EXPECT_EQ(fs().Remove(Path("sparse.bin")), 0);
}

TEST_P(FileSystemContract, MissingPathsFailWithNoSuchFile) {
  std::string missing = Path("no-such-file");
  EXPECT_EQ(fs().Open(missing, OpenMode::Read).error, ENOENT);
  EXPECT_EQ(fs().Status(missing).error, ENOENT);
  EXPECT_EQ(fs().List(missing).error, ENOENT);
  EXPECT_EQ(fs().Remove(missing), ENOENT);
  EXPECT_EQ(fs().Open(JoinPath(missing, "child"), OpenMode::Truncate).error, ENOENT);
}

TEST_P(FileSystemContract, StatusTellsSizeKindAndTimes) {
  Put(Path("f.txt"), "hello");
  ASSERT_EQ(fs().CreateFolder(Path("sub")), 0);
  EXPECT_EQ(fs().CreateFolder(Path("sub")), EEXIST);

  auto file = fs().Status(Path("f.txt"));
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.value.size, 5);
  EXPECT_FALSE(file.value.isDirectory());
  EXPECT_FALSE(file.value.isReadOnly());
  EXPECT_GT(file.value.times.lastWrite, 0);
  EXPECT_GT(file.value.times.creation, 0);

  auto dir = fs().Status(Path("sub"));
  ASSERT_TRUE(dir.ok());
  EXPECT_TRUE(dir.value.isDirectory());

  const FileTimeNs written = 1'600'000'000LL * 1'000'000'000;
  const FileTimeNs accessed = 1'650'000'000LL * 1'000'000'000;
  ASSERT_EQ(fs().SetTimes(Path("f.txt"), {.creation = 0, .lastWrite = written, .lastAccess = accessed}), 0);
  file = fs().Status(Path("f.txt"));
  EXPECT_EQ(file.value.times.lastWrite / 1'000'000'000, 1'600'000'000);
  EXPECT_EQ(file.value.times.lastAccess / 1'000'000'000, 1'650'000'000);
}

TEST_P(FileSystemContract, ListingStreamsEveryEntryWithItsAttributes) {
  const std::vector<std::string> names = {"plain.avi", "with blank.mkv", "Фильм №1.avi",
                                          "100% & #1.mp3", ".hidden"};
  for (size_t i = 0; i < names.size(); ++i) Put(Path(names[i]), std::string(i + 1, 'x'));
  ASSERT_EQ(fs().CreateFolder(Path("folder")), 0);

  auto listing = fs().List(folder_);
  ASSERT_TRUE(listing.ok()) << ErrorText(listing.error);
  std::map<std::string, DirEntry> seen;
  while (auto e = listing.value->Next()) seen[e->name] = *e;
  EXPECT_EQ(listing.value->Error(), 0);

  EXPECT_EQ(seen.size(), names.size() + 1) << "no '.' or '..', nothing else";
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(seen.count(names[i])) << names[i];
    const DirEntry& e = seen[names[i]];
    EXPECT_EQ(e.kind, EntryKind::File) << names[i];
    EXPECT_EQ(e.status.size, static_cast<int64_t>(i + 1)) << names[i];
    EXPECT_EQ(e.status.isHidden(), names[i][0] == '.') << names[i];
    EXPECT_GT(e.status.times.lastWrite, 0);
  }
  ASSERT_TRUE(seen.count("folder"));
  EXPECT_EQ(seen["folder"].kind, EntryKind::Directory);
  EXPECT_TRUE(seen["folder"].status.isDirectory());
  // Names come back usable as paths.
  EXPECT_EQ(Get(Path("Фильм №1.avi")), "xxx");
  EXPECT_EQ(Get(Path("100% & #1.mp3")), "xxxx");
}

TEST_P(FileSystemContract, ReadOnlyFlagComesAndGoes) {
  Put(Path("ro.txt"), "r");
  ASSERT_EQ(fs().SetReadOnly(Path("ro.txt"), true), 0);
  EXPECT_TRUE(fs().Status(Path("ro.txt")).value.isReadOnly());
  ASSERT_EQ(fs().SetReadOnly(Path("ro.txt"), false), 0);
  EXPECT_FALSE(fs().Status(Path("ro.txt")).value.isReadOnly());
}

// An open file tells who and what it is, and takes times and read-only itself, whatever its
// name has become meanwhile.
TEST_P(FileSystemContract, AnOpenFileTellsAndSetsItsOwnStatus) {
  auto f = fs().Open(Path("handle.txt"), OpenMode::Truncate);
  ASSERT_TRUE(f.ok()) << ErrorText(f.error);
  ASSERT_TRUE(f.value->Write("12345", 5).ok());
  const FileTimeNs when = 1'500'000'000LL * 1'000'000'000;
  EXPECT_EQ(f.value->SetTimes({.lastWrite = when}), 0);
  EXPECT_EQ(f.value->SetReadOnly(true), 0);
  FsResult<FileStatus> open = f.value->Status();
  ASSERT_TRUE(open.ok()) << ErrorText(open.error);
  EXPECT_EQ(open.value.size, 5);
  ASSERT_EQ(f.value->Close(), 0);
  FsResult<FileStatus> named = fs().Status(Path("handle.txt"));
  ASSERT_TRUE(named.ok());
  EXPECT_EQ(named.value.times.lastWrite / 1'000'000'000, 1'500'000'000);
  EXPECT_TRUE(named.value.isReadOnly());
  EXPECT_EQ(named.value.hasIdentity(), open.value.hasIdentity());
  if (named.value.hasIdentity()) EXPECT_TRUE(named.value.isSameFileAs(open.value));
  EXPECT_EQ(fs().SetReadOnly(Path("handle.txt"), false), 0);
}

TEST_P(FileSystemContract, RemoveTakesFilesAndEmptyFolders) {
  Put(Path("gone.txt"), "g");
  ASSERT_EQ(fs().CreateFolder(Path("gone")), 0);
  EXPECT_EQ(fs().Remove(Path("gone.txt")), 0);
  EXPECT_EQ(fs().Remove(Path("gone")), 0);
  EXPECT_EQ(fs().Status(Path("gone.txt")).error, ENOENT);
  EXPECT_EQ(fs().Status(Path("gone")).error, ENOENT);
}

}  // namespace lan::test
