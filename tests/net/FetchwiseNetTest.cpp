#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "common/clock/Clock.h"
#include "common/fs/LocalFileSystem.h"
#include "common/fs/RoutingFileSystem.h"
#include "common/fs/SmbFileSystem.h"
#include "common/fs/CopierFileSystem.h"
#include "fetchwise/engine/CopyEngine.h"
#include "tests/fetchwise/RecordingHost.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

namespace stdfs = std::filesystem;

// Every file under `want` is under `got` with the same bytes, and nothing else is there.
::testing::AssertionResult SameTree(const std::string& got, const std::string& want) {
  size_t files = 0;
  for (const auto& e : stdfs::recursive_directory_iterator(want)) {
    const stdfs::path rel = stdfs::relative(e.path(), want);
    const stdfs::path other = stdfs::path(got) / rel;
    if (e.is_directory()) {
      if (!stdfs::is_directory(other)) return ::testing::AssertionFailure() << "no folder " << rel;
      continue;
    }
    ++files;
    if (ReadLocalFile(other.string()) != ReadLocalFile(e.path().string())) {
      return ::testing::AssertionFailure() << "differs: " << rel;
    }
  }
  size_t copied = 0;
  for (const auto& e : stdfs::recursive_directory_iterator(got)) copied += e.is_regular_file();
  if (copied != files) return ::testing::AssertionFailure() << copied << " files for " << files;
  return ::testing::AssertionSuccess();
}

class FetchwiseNet : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> sources) {
    job.destination = dest.path();
    job.sources = std::move(sources);
    job.running = true;
    fetchwise::CopyEngine engine(job, host, fs, SystemClock::Instance());
    return engine.CopyThreadMain();
  }

  TempDir dest;
  SmbFileSystem smb;
  RoutingFileSystem fs{LocalFileSystem::Instance(), smb};
  fetchwise::CopyJob job;
  RecordingHost host;
};

TEST_F(FetchwiseNet, CopiesAShareAFolderAndAFileByteForByte) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  EXPECT_EQ(Run({"\\\\MUSICBOX\\music", "\\\\FILMBOX\\films\\Русское\\",
                 "\\\\FILMBOX\\films\\Matrix\\The Matrix.avi"}),
            0);
  EXPECT_EQ(job.jobFlags, 0);
  EXPECT_TRUE(SameTree(dest / "music", net.Share("MUSICBOX", "music").localPath));
  EXPECT_TRUE(SameTree(dest / "Русское", net.Share("FILMBOX", "films").localPath + "/Русское"));
  EXPECT_TRUE(ReadLocalFile(dest / "The Matrix.avi") ==
              ReadLocalFile(net.Share("FILMBOX", "films").localPath + "/Matrix/The Matrix.avi"));
  int successes = 0;
  for (const auto& l : host.lines) successes += l == "succesfully copyed";
  EXPECT_EQ(successes, 3);
}

TEST_F(FetchwiseNet, AHostThatGoesAwayMidFileAndComesBackIsWaitedFor) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  job.reconnectLimit = 120;
  std::thread restarter;
  bool stopped = false;
  host.onMessage = [&](const std::string& text) {
    // Once 8 MiB are over, the host goes down; it comes back two seconds later.
    if (stopped || text.find("\"long.avi\"") != 0 || text.find("mb,") == std::string::npos) return;
    if (std::stoll(text.substr(12, 12)) < 8 * 1048576) return;
    stopped = true;
    ASSERT_TRUE(net.StopHost("MUSICBOX"));
    restarter = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      net.StartHost("MUSICBOX");
    });
  };
  EXPECT_EQ(Run({"\\\\MUSICBOX\\video\\long.avi"}), 0);
  if (restarter.joinable()) restarter.join();
  ASSERT_TRUE(stopped);
  bool waited = false;
  for (const auto& s : host.statuses) waited |= s.rfind("trying to connect to \\\\MUSICBOX\\video\\long.avi", 0) == 0;
  EXPECT_TRUE(waited);
  EXPECT_EQ(host.lines[3], "\"long.avi\"    50331648 bytes,   48 mb, 100%");
  EXPECT_TRUE(ReadLocalFile(dest / "long.avi") ==
              ReadLocalFile(net.Share("MUSICBOX", "video").localPath + "/long.avi"));
}

// A folder of the writable scratch share for one test, made through the server's own folder
// and removed afterwards.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : name_(name + "-" + std::to_string(::getpid())),
        local_(TestNet::Get().Share("FILMBOX", "scratch").localPath + "/" + name_) {
    stdfs::remove_all(local_);
    stdfs::create_directories(local_);
    stdfs::permissions(local_, stdfs::perms::all);  // the server writes as its guest user
  }
  ~ScratchFolder() { stdfs::remove_all(local_); }
  const std::string& name() const { return name_; }
  std::string local(const std::string& rel = "") const { return rel.empty() ? local_ : local_ + "/" + rel; }
  std::string unc() const { return "\\\\FILMBOX\\scratch\\" + name_; }

 private:
  std::string name_;
  std::string local_;
};

TEST_F(FetchwiseNet, AFileByUrlLandsUnderItsDecodedNameAndResumesTheUncCopy) {
  REQUIRE_TESTNET();
  const std::string original =
      ReadLocalFile(TestNet::Get().Share("FILMBOX", "films").localPath + "/Matrix/The Matrix.avi");
  WriteLocalFile(dest / "The Matrix.avi", original.substr(0, 1000000));  // left by a UNC copy
  EXPECT_EQ(Run({"smb://FILMBOX/films/Matrix/The%20Matrix.avi"}), 0);
  EXPECT_TRUE(ReadLocalFile(dest / "The Matrix.avi") == original);
  EXPECT_FALSE(stdfs::exists(dest / "The%20Matrix.avi"));
  EXPECT_TRUE(host.SawStatus("\"The Matrix.avi\"     1000000 bytes,    0 mb,  33%")) << "resumed, not restarted";
}

TEST_F(FetchwiseNet, AFolderByUrlKeepsTheNamesOfItsFiles) {
  REQUIRE_TESTNET();
  ScratchFolder scratch("fw-names");
  WriteLocalFile(scratch.local("a%41b.txt"), "percent");
  WriteLocalFile(scratch.local("100% #1.txt"), "hundred");
  job.reconnectLimit = 2;
  EXPECT_EQ(Run({"smb://FILMBOX/scratch/" + scratch.name(),
                 "smb://FILMBOX/films/%D0%A0%D1%83%D1%81%D1%81%D0%BA%D0%BE%D0%B5"}), 0);
  EXPECT_EQ(ReadLocalFile(dest / (scratch.name() + "/a%41b.txt")), "percent");
  EXPECT_EQ(ReadLocalFile(dest / (scratch.name() + "/100% #1.txt")), "hundred");
  EXPECT_TRUE(SameTree(dest / "Русское", TestNet::Get().Share("FILMBOX", "films").localPath + "/Русское"));
}

TEST_F(FetchwiseNet, ASourceThatShrinksOnTheServerMidCopyEndsTheFile) {
  REQUIRE_TESTNET();
  ScratchFolder scratch("fw-shrink");
  std::string content(24 * 1048576, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 2654435761u) >> 13);
  WriteLocalFile(scratch.local("shrinks.avi"), content);
  const size_t kept = 10 * 1048576 + 12345;
  bool cut = false;
  host.onMessage = [&](const std::string& text) {
    // Past 4 MiB the file is cut on the server to a little over 10 MiB.
    if (cut || text.find("\"shrinks.avi\"") != 0 || text.find("mb,") == std::string::npos) return;
    if (std::stoll(text.substr(15, 10)) < 4 * 1048576) return;
    cut = true;
    ASSERT_EQ(::truncate(scratch.local("shrinks.avi").c_str(), static_cast<off_t>(kept)), 0);
  };
  EXPECT_EQ(Run({scratch.unc() + "\\shrinks.avi"}), 0);
  ASSERT_TRUE(cut);
  EXPECT_TRUE(ReadLocalFile(dest / "shrinks.avi") == content.substr(0, kept));
  EXPECT_EQ(host.lines.back(), "succesfully copyed");
}

TEST_F(FetchwiseNet, AServedLinkToAnAncestorIsPassedOver) {
  REQUIRE_TESTNET();
  ScratchFolder scratch("fw-loop");
  WriteLocalFile(scratch.local("top.txt"), "top");
  WriteLocalFile(scratch.local("a/b/deep.txt"), "deep");
  ASSERT_EQ(::symlink("../..", scratch.local("a/b/up").c_str()), 0);
  ASSERT_EQ(::symlink(".", scratch.local("a/self").c_str()), 0);
  EXPECT_EQ(Run({scratch.unc()}), 0);
  std::vector<std::string> files;
  for (const auto& e : stdfs::recursive_directory_iterator(dest.path())) {
    if (e.is_regular_file()) files.push_back(stdfs::relative(e.path(), dest.path()).string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{scratch.name() + "/a/b/deep.txt", scratch.name() + "/top.txt"}));
  int passed = 0;
  for (const auto& l : host.lines) passed += l.rfind("passed over ", 0) == 0;
  EXPECT_EQ(passed, 2);
}

TEST_F(FetchwiseNet, AMissingNetworkDestinationFolderIsMadeInsideItsShareOnly) {
  REQUIRE_TESTNET();
  ScratchFolder scratch("fw-dest");
  WriteLocalFile(dest / "src/film.avi", "film");
  job.destination = scratch.unc() + "\\new\\deeper";
  job.sources = {dest / "src/film.avi"};
  job.running = true;
  fetchwise::CopyEngine engine(job, host, fs, SystemClock::Instance());
  EXPECT_EQ(engine.CopyThreadMain(), 0);
  EXPECT_EQ(ReadLocalFile(scratch.local("new/deeper/film.avi")), "film");

  // A share that does not exist is never made, nor anything local in its name.
  host.lines.clear();
  job.destination = "\\\\FILMBOX\\noshare\\a";
  job.running = true;
  fetchwise::CopyEngine again(job, host, fs, SystemClock::Instance());
  EXPECT_EQ(again.CopyThreadMain(), fetchwise::RESULT_WRITE_ERROR);
  EXPECT_EQ(host.lines.back(), "eror opening destination \\\\FILMBOX\\noshare\\a: the folder cannot be created");
  for (const auto& e : stdfs::directory_iterator(".")) EXPECT_EQ(e.path().filename().string().find("FILMBOX"), std::string::npos);
}

// Who the copier is on a share: the user's credentials, then guest where they are refused; a
// share that refuses both ends the job with the connection-failed line.
TEST(FetchwiseNetCredentials, UserThenGuestAndTheConnectionFailedLineWhenBothAreRefused) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  const std::string password = net.Password("FILMBOX", "lanuser").value_or("");
  const std::string secret = net.Unc("FILMBOX", "private") + "\\secret.txt";
  const std::string readme = net.Unc("FILMBOX", "films") + "\\readme.txt";
  struct Case {
    const char* name;
    std::optional<SmbCredentials> user;
    std::string source;
    bool copied;
  };
  const Case cases[] = {
      {"the user on a share of the user's", SmbCredentials{"", "lanuser", password}, secret, true},
      {"the user on a guest share", SmbCredentials{"", "lanuser", password}, readme, true},
      {"a wrong password, guest share", SmbCredentials{"", "lanuser", "wrong"}, readme, true},
      {"an unknown user, guest share", SmbCredentials{"", "nobody-here", "x"}, readme, true},
      {"a wrong password, the user's share", SmbCredentials{"", "lanuser", "wrong"}, secret, false},
      {"no credentials, the user's share", std::nullopt, secret, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dest;
    CopierFileSystem files(c.user);
    fetchwise::CopyJob job;
    job.reconnectLimit = 300;  // a refusal ends at once, not at the limit
    job.destination = dest.path();
    job.sources = {c.source};
    job.running = true;
    RecordingHost host;
    fetchwise::CopyEngine engine(job, host, files.fs(), SystemClock::Instance());
    engine.CopyThreadMain();
    const std::string name = c.source.substr(c.source.rfind('\\') + 1);
    if (c.copied) {
      EXPECT_EQ(job.jobFlags, 0);
      EXPECT_EQ(host.lines.back(), "succesfully copyed");
      EXPECT_TRUE(ReadLocalFile(dest / name) == ReadLocalFile(
          net.Share("FILMBOX", c.source == secret ? "private" : "films").localPath + "/" + name));
    } else {
      EXPECT_EQ(job.jobFlags, fetchwise::RESULT_READ_ERROR);
      EXPECT_EQ(host.lines.back(), "connection failed, error = 13 ");
      EXPECT_FALSE(stdfs::exists(dest / name));
      const auto asked = std::count_if(host.statuses.begin(), host.statuses.end(),
                                       [](const std::string& l) { return l.rfind("from ", 0) == 0; });
      EXPECT_EQ(asked, 1) << "asked once, not for the whole limit";
    }
  }
}

// Two copies of one file into one folder at once: the second finds the first one's lock, says
// so and writes nothing.
TEST(FetchwiseNetTwoCopies, TheSecondCopyOfADestinationSaysItIsBeingWrittenAndLeavesItAlone) {
  REQUIRE_TESTNET();
  TempDir dest;
  // By address: the program knows no test host names.
  const std::string source = "\\\\" + TestNet::Get().Host("FILMBOX").address + "\\films\\Kino\\Solaris.avi";
  const std::string copied = dest / "Solaris.avi";
  const int first = SpawnProgram({FETCHWISE_CLI, "-d", dest.path(), source});
  ASSERT_GT(first, 0);
  auto written = [&] {
    std::error_code ec;
    const auto size = stdfs::file_size(copied, ec);
    return ec ? 0 : static_cast<int64_t>(size);
  };
  for (int i = 0; i < 3000 && written() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(first, SIGSTOP);  // frozen in the middle of the file, its lock held
  const int64_t had = written();
  ProgramOutput second = RunProgram({FETCHWISE_CLI, "--reconnect", "5", "-d", dest.path(), source});
  ::kill(first, SIGCONT);
  ::kill(first, SIGINT);
  int status = 0;
  for (int i = 0; i < 1000 && ::waitpid(first, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (::waitpid(first, &status, WNOHANG) == 0) {
    ::kill(first, SIGKILL);
    ::waitpid(first, &status, 0);
  }
  ASSERT_GT(had, 0);
  ASSERT_LT(had, 734003200) << "the first copy was still writing";
  EXPECT_EQ(second.exitCode & fetchwise::RESULT_WRITE_ERROR, fetchwise::RESULT_WRITE_ERROR);
  EXPECT_NE(second.out.find(copied + " is being written by another copy"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("succesfully copyed"), std::string::npos);
  EXPECT_EQ(second.out.find("allready exist"), std::string::npos);
  EXPECT_LE(written(), 734003200) << "never longer than the source";
}

}  // namespace
}  // namespace lan::test
