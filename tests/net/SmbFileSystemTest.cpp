#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "common/fs/SmbFileSystem.h"
#include "common/paths/Paths.h"
#include "tests/support/FileSystemContract.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

SmbFileSystem& Guest() {
  static SmbFileSystem fs;
  return fs;
}

SmbFileSystem& AsLanUser() {
  static SmbFileSystem fs([] {
    auto creds = std::make_shared<ServerCredentials>();
    auto password = TestNet::Get().Password("FILMBOX", "lanuser");
    creds->Set("FILMBOX", {"", "lanuser", password.value_or("")});
    return creds;
  }());
  return fs;
}

std::string NetReason() { return TestNet::Get().available() ? "" : TestNet::Get().reason(); }

// A fresh folder on a writable share, made through the file system under test.
std::string NewFolderOn(FileSystem& fs, const std::string& share) {
  static std::atomic<int> counter{0};
  std::string path = TestNet::Get().Unc("FILMBOX", share) + "\\t" + std::to_string(::getpid()) +
                     "_" + std::to_string(counter++);
  int rc = fs.CreateFolder(path);
  if (rc != 0) ADD_FAILURE() << "cannot make " << path << ": " << ErrorText(rc);
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Smb, FileSystemContract,
    ::testing::Values(
        FsTarget{"GuestShare", NetReason, [] () -> FileSystem& { return Guest(); },
                 [] { return NewFolderOn(Guest(), "scratch"); }},
        FsTarget{"UserShare", NetReason, [] () -> FileSystem& { return AsLanUser(); },
                 [] { return NewFolderOn(AsLanUser(), "private"); }}),
    TargetName);

TEST(SmbFileSystem, ListsAHostsSharesWithTheirComments) {
  REQUIRE_TESTNET();
  auto listing = Guest().List("\\\\FILMBOX");
  ASSERT_TRUE(listing.ok()) << ErrorText(listing.error);
  std::map<std::string, DirEntry> shares;
  while (auto e = listing.value->Next()) shares[e->name] = *e;
  ASSERT_TRUE(shares.count("films"));
  EXPECT_EQ(shares["films"].kind, EntryKind::Share);
  EXPECT_EQ(shares["films"].comment, "Фильмы и клипы");
  EXPECT_EQ(shares["scratch"].comment, "Writable by anyone");
  ASSERT_TRUE(shares.count("IPC$"));
  EXPECT_EQ(shares["IPC$"].kind, EntryKind::OtherShare);
}

TEST(SmbFileSystem, ReadsWhatTheShareHoldsInEveryPathForm) {
  REQUIRE_TESTNET();
  const TestShare& films = TestNet::Get().Share("FILMBOX", "films");
  const std::string expected = ReadLocalFile(films.localPath + "/Matrix/The Matrix.avi");
  ASSERT_EQ(expected.size(), 3'000'000u);
  for (std::string path : {"\\\\FILMBOX\\films\\Matrix\\The Matrix.avi",
                           "//FILMBOX/films/Matrix/The Matrix.avi",
                           "smb://FILMBOX/films/Matrix/The%20Matrix.avi",
                           "\\\\127.0.0.2\\films\\Matrix\\The Matrix.avi",
                           // Dot segments, resolved before the server sees them.
                           "smb://FILMBOX/films/./Matrix/The%20Matrix.avi",
                           "//FILMBOX/films/Matrix/./The Matrix.avi",
                           "smb://FILMBOX/films/Matrix/%2E/The%20Matrix.avi",
                           "\\\\FILMBOX\\films\\big\\..\\Matrix\\.\\The Matrix.avi"}) {
    SCOPED_TRACE(path);
    auto f = Guest().Open(path, OpenMode::Read);
    ASSERT_TRUE(f.ok()) << ErrorText(f.error);
    std::string got(expected.size() + 10, '\0');
    auto r = ReadFully(*f.value, got.data(), got.size());
    ASSERT_TRUE(r.ok());
    got.resize(r.value);
    EXPECT_TRUE(got == expected);
  }
  // ".." never leaves the share, however it is spelled.
  for (std::string out : {"\\\\FILMBOX\\films\\..\\scratch\\x", "smb://FILMBOX/films/Matrix/%2E%2E/../scratch"}) {
    EXPECT_EQ(Guest().Open(out, OpenMode::Read).error, ENOENT) << out;
  }
  auto big = Guest().Status("\\\\FILMBOX\\films\\big\\huge.mkv");
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(big.value.size, 5'000'000'000);
}

// A listing names who each folder in it is (the file id the server listed), as its status
// does, in every spelling of the folder: walks tell folders apart without a status call for
// each. A file's identity, where given, is its status's too.
TEST(SmbFileSystem, ListedEntriesAreWhoTheirStatusSays) {
  REQUIRE_TESTNET();
  for (std::string folder : {"\\\\FILMBOX\\films", "smb://FILMBOX/films", "\\\\127.0.0.2\\FILMS"}) {
    SCOPED_TRACE(folder);
    auto listing = Guest().List(folder);
    ASSERT_TRUE(listing.ok()) << ErrorText(listing.error);
    int folders = 0, files = 0;
    while (auto e = listing.value->Next()) {
      SCOPED_TRACE(e->name);
      auto st = Guest().Status("\\\\FILMBOX\\films\\" + e->name);
      ASSERT_TRUE(st.ok()) << ErrorText(st.error);
      if (e->status.isDirectory() || e->status.hasIdentity()) {
        EXPECT_TRUE(e->status.isSameFileAs(st.value));
      }
      (e->status.isDirectory() ? folders : files)++;
    }
    EXPECT_GT(folders, 0);
    EXPECT_GT(files + folders, 1);
  }
}

TEST(SmbFileSystem, AUserShareRefusesTheGuestAndAdmitsItsUser) {
  REQUIRE_TESTNET();
  const std::string secret = "\\\\FILMBOX\\private\\secret.txt";
  auto asGuest = Guest().Open(secret, OpenMode::Read);
  EXPECT_FALSE(asGuest.ok());
  EXPECT_TRUE(asGuest.error == EACCES || asGuest.error == EPERM) << ErrorText(asGuest.error);

  auto asUser = AsLanUser().Open(secret, OpenMode::Read);
  ASSERT_TRUE(asUser.ok()) << ErrorText(asUser.error);
  char buf[64];
  auto r = ReadFully(*asUser.value, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, r.value), "for lanuser only");
}

TEST(SmbFileSystem, ThreadsReadSideBySide) {
  REQUIRE_TESTNET();
  const TestShare& music = TestNet::Get().Share("MUSICBOX", "music");
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        std::string name = "track" + std::to_string(1 + (t + i) % 3) + ".mp3";
        auto f = Guest().Open("\\\\MUSICBOX\\music\\" + name, OpenMode::Read);
        if (!f.ok()) continue;
        std::string got(8192, '\0');
        auto r = ReadFully(*f.value, got.data(), got.size());
        got.resize(r.value);
        if (got == ReadLocalFile(music.localPath + "/" + name)) ++good;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 20);
}

TEST(SmbFileSystem, AnUnknownHostFailsWithoutHanging) {
  REQUIRE_TESTNET();
  // 127.0.0.9 runs no server: the connection is refused at once.
  auto f = Guest().Open("\\\\127.0.0.9\\films\\x", OpenMode::Read);
  EXPECT_FALSE(f.ok());
  EXPECT_NE(f.error, 0);
}

}  // namespace
}  // namespace lan::test
