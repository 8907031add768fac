#include <gtest/gtest.h>
#include <unistd.h>

#include "common/fs/LocalFileSystem.h"
#include "common/fs/SameFile.h"
#include "common/net/HostAddresses.h"
#include "tests/support/FileSpellings.h"
#include "tests/support/TempDir.h"

namespace lan::test {
namespace {

class SameFile : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteLocalFile(dir / "a/film.avi", "film");
    WriteLocalFile(dir / "a/other.avi", "film");
    WriteLocalFile(dir / "b/x", "x");
    ASSERT_EQ(::link((dir / "a/film.avi").c_str(), (dir / "b/hard.avi").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "b/toA").c_str()), 0);
  }
  TempDir dir;
  FileSystem& fs = LocalFileSystem::Instance();
};

TEST_F(SameFile, EverySpellingOfOneFileIsThatFile) {
  const std::string film = dir / "a/film.avi";
  struct Case { std::string other; bool same; };
  std::vector<Case> cases;
  for (const FileSpelling& spelling : SpellingsOf(dir / "a", "film.avi")) cases.push_back({spelling.path, true});
  cases.push_back({dir / "a/other.avi", false});  // same content, another file
  cases.push_back({dir / "a/missing.avi", false});
  cases.push_back({dir / "a", false});
  for (const Case& c : cases) {
    EXPECT_EQ(IsSameFile(fs, film, c.other), c.same) << c.other;
    EXPECT_EQ(IsSameFile(fs, c.other, film), c.same) << c.other;
  }
}

TEST_F(SameFile, ARelativeSpellingIsTheAbsoluteOne) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir((dir / "a").c_str()), 0);
  EXPECT_TRUE(IsSameFile(fs, "film.avi", dir / "a/film.avi"));
  EXPECT_TRUE(IsSameFile(fs, "./film.avi", "../b/hard.avi"));
  EXPECT_TRUE(IsInsideFolder(fs, "new/sub", "."));
  EXPECT_TRUE(IsInsideFolder(fs, ".", dir.path()));
  ASSERT_EQ(chdir(old), 0);
}

TEST_F(SameFile, InsideAFolderByIdentityWhetherThePathExistsOrNot) {
  struct Case { std::string path; std::string folder; bool inside; };
  const Case cases[] = {
      {dir / "a", dir / "a", true},
      {dir / "a/film.avi", dir / "a", true},
      {dir / "a/new/deeper", dir / "a", true},           // not there yet
      {dir / "b/toA/new", dir / "a", true},              // through a symbolic link
      {dir / "a/new/../../b", dir / "a", false},         // climbs out again
      {dir / "a/../b/new", dir / "a", false},
      {dir / "ab", dir / "a", false},                    // a name that only starts alike
      {dir.path(), dir / "a", false},                    // the parent is not inside
      {dir / "a", dir.path(), true},
      {dir / "b/toA", dir / "a", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInsideFolder(fs, c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

TEST(NormalisedNetworkPath, OneFormForEverySpelling) {
  const std::string want = "\\\\host\\films\\matrix\\the matrix.avi";
  for (const char* spelling : {"\\\\HOST\\Films\\Matrix\\The Matrix.avi",
                               "//host/films/matrix/the matrix.avi",
                               "smb://Host/films/Matrix/The%20Matrix.avi",
                               "\\\\host\\films\\x\\..\\matrix\\.\\the matrix.avi",
                               "//host//films//matrix//the matrix.avi/"}) {
    EXPECT_EQ(NormalisedNetworkPath(spelling), want) << spelling;
  }
  EXPECT_EQ(NormalisedNetworkPath("/local/path"), "");
}

}  // namespace
}  // namespace lan::test

namespace lan::test {
namespace {

// One server, whatever way its address is written; this computer, whatever name or address
// stands for it.
TEST(HostAddresses, ServersByWhatTheyResolveTo) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"127.0.0.91", "127.91", true},       {"127.0.0.91", "127.0.91", true},
      {"127.0.0.91", "0x7f00005b", true},   {"127.0.0.91", "2130706523", true},
      {"LOCALHOST", "localhost", true},     {"127.0.0.91", "127.0.0.92", false},
      {"127.0.0.91", "192.0.2.1", false},   {"no-such-host.invalid", "127.0.0.91", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    EXPECT_EQ(IsSameServer(c.a, c.b), c.same);
    EXPECT_EQ(IsSameServer(c.b, c.a), c.same);
  }
  char name[256] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  for (const char* host : {"localhost", "127.0.0.91", "127.91", "::1", static_cast<const char*>(name)}) {
    EXPECT_TRUE(IsThisComputer(host)) << host;
  }
  for (const char* host : {"192.0.2.1", "no-such-host.invalid"}) EXPECT_FALSE(IsThisComputer(host)) << host;
}

}  // namespace
}  // namespace lan::test
