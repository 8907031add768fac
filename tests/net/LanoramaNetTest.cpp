#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

class LanoramaNet : public ::testing::Test {
 protected:
  ProgramOutput Search(const std::string& scheme, std::vector<std::string> hosts,
                       std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {LANORAMA_CLI, "--no-discovery", "--scheme", scheme};
    for (const auto& h : hosts) {
      argv.push_back("--host");
      argv.push_back(TestNet::Get().Host(h).address);
    }
    argv.insert(argv.end(), extra.begin(), extra.end());
    return RunProgram(argv);
  }
};

TEST_F(LanoramaNet, FileAndShareSchemesFindExactlyWhatTheHostsHold) {
  REQUIRE_TESTNET();
  const std::vector<std::string> hosts = {"FILMBOX", "MUSICBOX"};
  struct Case {
    std::string scheme;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"Film", {"Solaris\tKino\t734003200\t\\\\127.0.0.2\\films\\Kino\\Solaris.avi"}},
      {"Music", {"hit\tBest\t3000000\t\\\\127.0.0.3\\music\\Best\\hit.mp3"}},
      {"Clip", {"long\tvideo\t50331648\t\\\\127.0.0.3\\video\\long.avi"}},
  };
  for (const Case& c : cases) {
    ProgramOutput r = Search(c.scheme, hosts);
    EXPECT_EQ(r.exitCode, 0) << c.scheme;
    EXPECT_EQ(Lines(r.out), c.rows) << c.scheme;
  }
  ProgramOutput all = Search("All Sharing", hosts);
  EXPECT_EQ(all.exitCode, 0);
  const auto rows = Lines(all.out);
  for (std::string row : {"films\t127.0.0.2\tФильмы и клипы", "music\t127.0.0.3\tMP3", "video\t127.0.0.3\tLong clips",
                          "private\t127.0.0.2\tOnly lanuser", "scratch\t127.0.0.2\tWritable by anyone"}) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
  }
}

TEST_F(LanoramaNet, AHostThatRefusesGuestsOpensToTheCredentialsFile) {
  REQUIRE_TESTNET();
  TempDir dir;
  const std::string creds = dir / "creds";
  WriteLocalFile(creds, "username = reader\npassword = " + TestNet::Get().Password("BOOKBOX", "reader").value_or("") + "\n");
  ::chmod(creds.c_str(), 0644);
  EXPECT_EQ(Search("All Sharing", {"BOOKBOX"}, {"--credentials", creds}).exitCode, 1)
      << "a credentials file others may read is refused";
  ::chmod(creds.c_str(), 0600);

  EXPECT_EQ(Lines(Search("Book Sharing", {"BOOKBOX"}).out), std::vector<std::string>{}) << "no guests here";
  ProgramOutput books = Search("Book Sharing", {"BOOKBOX"}, {"--credentials", creds});
  EXPECT_EQ(books.exitCode, 0);
  EXPECT_EQ(Lines(books.out), std::vector<std::string>{"Library\t127.0.0.5\tBooks"});
  EXPECT_EQ(Lines(Search("Music", {"BOOKBOX"}, {"--credentials", creds}).out),
            std::vector<std::string>{"песня\tМУЗЫКА\t5000000\t\\\\127.0.0.5\\МУЗЫКА\\песня.mp3"});
}

TEST_F(LanoramaNet, AHostStoppedDuringTheSearchDoesNotStopIt) {
  REQUIRE_TESTNET();
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    TestNet::Get().StopHost("MUSICBOX");
  });
  ProgramOutput r = Search("Film", {"MUSICBOX", "FILMBOX"});
  stopper.join();
  ASSERT_TRUE(TestNet::Get().StartHost("MUSICBOX"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Lines(r.out), std::vector<std::string>{"Solaris\tKino\t734003200\t\\\\127.0.0.2\\films\\Kino\\Solaris.avi"});
}

TEST_F(LanoramaNet, NoComputersExitsWithTwo) {
  REQUIRE_TESTNET();
  EXPECT_EQ(RunProgram({LANORAMA_CLI, "--no-discovery"}).exitCode, 2);
}

}  // namespace
}  // namespace lan::test
