// What a copy does when the destination is not simply its own: another copy writing it, a link
// or something else planted in its place, a file longer than the source, a file deleted or
// replaced while it is written. And what becomes of the rest of the job when one file or one
// source fails, and how often a source that is refused or away is asked again.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "common/fs/RoutingFileSystem.h"
#include "common/fs/UserThenGuestFileSystem.h"
#include "tests/fetchwise/CopyFixture.h"
#include "tests/support/ForwardingFileSystem.h"

namespace lan::test {
namespace {

using fetchwise::RESULT_READ_ERROR;
using fetchwise::RESULT_WRITE_ERROR;
namespace stdfs = std::filesystem;

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Another process (another copy) that holds the writer lock of a file until destroyed.
class LockHeldElsewhere {
 public:
  explicit LockHeldElsewhere(const std::string& path) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      FsResult<std::unique_ptr<File>> f = LocalFileSystem::Instance().Open(path, OpenMode::Append);
      char c = f.ok() ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(release[0], &c, 1);  // until the test lets go, or ends
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char c = 0;
    held_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
  }
  ~LockHeldElsewhere() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

class DestinationSafetyTest : public CopyFixture {
 protected:
  void SetUp() override {
    WriteLocalFile(src + "/a.avi", Pattern(300000, 2));
    WriteLocalFile(src + "/b.avi", "b content");
    LocalFileSystem::Instance().CreateFolder(dest + "/src");
  }
  std::string target = dest + "/src/a.avi";
};

TEST_F(DestinationSafetyTest, AFileNotOursToWriteIsLeftAloneAndTheFolderGoesOn) {
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string line;  // after the destination's path
  };
  const std::string outside = dir / "outside.txt";
  const Case cases[] = {
      {"being written by another copy", [&] { WriteLocalFile(target, "partial"); },
       " is being written by another copy"},
      {"a link to a file elsewhere", [&] { ::symlink(outside.c_str(), target.c_str()); },
       " is a symbolic link, not written"},
      {"a link to nothing yet", [&] { ::symlink((dir / "nothing").c_str(), target.c_str()); },
       " is a symbolic link, not written"},
      {"a named pipe", [&] { ::mkfifo(target.c_str(), 0644); }, " is not a regular file, not written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::remove_all(dest + "/src");
    LocalFileSystem::Instance().CreateFolder(dest + "/src");
    WriteLocalFile(outside, "keep me");
    const auto outsideTime = stdfs::last_write_time(outside);
    c.plant();
    std::optional<LockHeldElsewhere> other;
    if (c.line == " is being written by another copy") {
      other.emplace(target);
      ASSERT_TRUE(other->held());
    }
    host.lines.clear();
    job.running = true;
    Run({src});
    EXPECT_EQ(job.jobFlags, RESULT_WRITE_ERROR);
    EXPECT_TRUE(HasLine(host.lines, target + c.line));
    EXPECT_EQ(ReadLocalFile(dest + "/src/b.avi"), "b content") << "the rest of the folder is copied";
    EXPECT_EQ(ReadLocalFile(outside), "keep me");
    EXPECT_EQ(stdfs::last_write_time(outside), outsideTime) << "not even its times";
    EXPECT_FALSE(stdfs::exists(dir / "nothing"));
    if (other) EXPECT_EQ(ReadLocalFile(target), "partial");
    EXPECT_FALSE(HasLine(host.lines, "succesfully copyed"));
    EXPECT_EQ(host.lines.back().rfind("not copied : " + src + "/a.avi (", 0), 0u) << host.lines.back();
  }
}

TEST_F(DestinationSafetyTest, OnlyADestinationOfTheSourcesLengthIsComplete) {
  const std::string source = ReadLocalFile(src + "/a.avi");
  struct Case {
    const char* what;
    std::string had;
    bool done;
  };
  const Case cases[] = {
      {"shorter: resumed", source.substr(0, 1000), true},
      {"the same length: allready there", source, true},
      {"one byte longer", source + "x", false},
      {"twice as long (two copies appended)", source + source, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLocalFile(dest + "/a.avi", c.had);
    host.lines.clear();
    job.running = true;
    Run({src + "/a.avi"});
    EXPECT_EQ(job.jobFlags, c.done ? 0 : RESULT_WRITE_ERROR);
    EXPECT_EQ(ReadLocalFile(dest + "/a.avi"), c.done ? source : c.had) << "a longer file is left as it is";
    EXPECT_EQ(HasLine(host.lines, "succesfully copyed"), c.done);
    const bool said = std::any_of(host.lines.begin(), host.lines.end(), [&](const std::string& l) {
      return l.rfind(dest + "/a.avi is longer than the source (", 0) == 0;
    });
    EXPECT_EQ(said, !c.done);
    EXPECT_EQ(std::any_of(host.lines.begin(), host.lines.end(),
                          [](const std::string& l) { return l.find("allready exist") != std::string::npos; }),
              c.had == source);
  }
}

// What only needs to be looked at is not opened for writing: a finished destination that
// another copy still holds, or that is not ours to write, is there all the same; and a file
// that only bears the skip map's name is someone's file, never read as ranges or removed.
TEST_F(DestinationSafetyTest, AFinishedDestinationIsJudgedWithoutWritingIt) {
  const std::string source = ReadLocalFile(src + "/a.avi");
  WriteLocalFile(dest + "/a.avi", source);
  WriteLocalFile(dest + "/a.avi.skipped", "0 1000\n");  // not a map this copier wrote
  {
    LockHeldElsewhere other(dest + "/a.avi");
    ASSERT_TRUE(other.held());
    Run({src + "/a.avi"});
  }
  EXPECT_EQ(job.jobFlags, 0);
  EXPECT_TRUE(std::any_of(host.lines.begin(), host.lines.end(),
                          [](const std::string& l) { return l.find("allready exist") != std::string::npos; }));
  EXPECT_EQ(ReadLocalFile(dest + "/a.avi.skipped"), "0 1000\n");
  EXPECT_EQ(ReadLocalFile(dest + "/a.avi"), source);
}

TEST_F(DestinationSafetyTest, ADestinationDeletedOrReplacedWhileWrittenIsAWriteError) {
  const std::string big = Pattern(3 * kMiB, 4);
  WriteLocalFile(src + "/big.avi", big);
  const std::string copied = dest + "/big.avi";
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"deleted", [&] { stdfs::remove(copied); }},
      {"replaced by another file", [&] {
         stdfs::rename(copied, dir / "moved.avi");
         WriteLocalFile(copied, "someone else's");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::remove(copied);
    host.lines.clear();
    job.running = true;
    bool done = false;
    host.onMessage = [&](const std::string& text) {
      if (!done && text.rfind("\"big.avi\"     1048576 bytes", 0) == 0) {
        done = true;
        c.act();
      }
    };
    Run({src + "/big.avi"});
    ASSERT_TRUE(done);
    EXPECT_EQ(job.jobFlags, RESULT_WRITE_ERROR);
    EXPECT_TRUE(HasLine(host.lines, copied + " was deleted or replaced while it was written"));
    EXPECT_FALSE(HasLine(host.lines, "succesfully copyed"));
    if (stdfs::exists(dir / "moved.avi")) EXPECT_EQ(ReadLocalFile(copied), "someone else's");
  }
}

TEST_F(DestinationSafetyTest, EverySourceIsTriedAndTheFailedOnesAreNamed) {
  // A full disk on the first source, a file that cannot be read in the second: the third is
  // copied all the same.
  WriteLocalFile(dir / "one/film.avi", Pattern(200000, 5));
  WriteLocalFile(dir / "two/locked.avi", "locked");
  WriteLocalFile(dir / "two/open.avi", "open");
  WriteLocalFile(dir / "three/last.avi", "last");
  faulty.FailWriteAfter(dest + "/film.avi", 1000);
  faulty.FailOpen(dir / "two/locked.avi", 1000, EACCES);
  Run({dir / "one/film.avi", dir / "two", dir / "three"});
  EXPECT_EQ(job.jobFlags, RESULT_WRITE_ERROR | RESULT_READ_ERROR);
  EXPECT_EQ(ReadLocalFile(dest + "/two/open.avi"), "open") << "the folder went on past the unreadable file";
  EXPECT_EQ(ReadLocalFile(dest + "/three/last.avi"), "last");
  EXPECT_FALSE(stdfs::exists(dest + "/two/locked.avi"));
  EXPECT_EQ(clock.SleptMs(), 0) << "a refused file is not asked again";
  EXPECT_TRUE(HasLine(host.lines, (dir / "two/locked.avi") + " connection failed, error = 13, not copied"));
  EXPECT_TRUE(HasLine(host.lines, "not copied : " + (dir / "two/locked.avi") + " (Permission denied (13))"))
      << ErrorText(EACCES);
  const std::vector<std::string> tail(host.lines.end() - 3, host.lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"sources not copied : 2 of 3", dir / "one/film.avi", dir / "two"}));
}

// Records when the source was asked for, and answers with the errors a test sets.
class CountingFileSystem final : public ForwardingFileSystem {
 public:
  CountingFileSystem(FileSystem& inner, const Clock& clock) : ForwardingFileSystem(inner), clock_(clock) {}
  FsResult<std::unique_ptr<File>> Open(const std::string& p, OpenMode mode) override {
    if (p != path) return inner_.Open(p, mode);
    opened.push_back(clock_.MonotonicMs());
    if (openError != 0) return {nullptr, openError};
    return inner_.Open(p, mode);
  }
  FsResult<FileStatus> Status(const std::string& p) override {
    if (p != path) return inner_.Status(p);
    looked.push_back(clock_.MonotonicMs());
    if (statusError != 0) return {{}, statusError};
    return inner_.Status(p);
  }

  std::string path;
  int openError = 0;
  int statusError = 0;
  std::vector<int64_t> looked;  // when the source was looked up
  std::vector<int64_t> opened;  // when it was opened

 private:
  const Clock& clock_;
};

TEST_F(DestinationSafetyTest, ARefusedOrMissingSourceIsAskedOnceAnUnreachableOneLessAndLessOften) {
  struct Case {
    const char* what;
    bool inLookUp;  // fails already when the source is looked up
    int error;
    size_t attempts;  // 0: many, spaced as a host that is away
  };
  const Case cases[] = {
      {"access denied at the look-up", true, EACCES, 1},
      {"no such file at the look-up", true, ENOENT, 1},
      {"no such share at the look-up", true, ENODEV, 1},
      {"access denied at the open", false, EPERM, 1},
      {"no such file at the open", false, ENOENT, 1},
      {"host unreachable at the look-up", true, EHOSTUNREACH, 0},
      {"connection refused at the open", false, ECONNREFUSED, 0},
      {"timed out at the open", false, ETIMEDOUT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingFileSystem counting(faulty, clock);
    counting.path = src + "/a.avi";
    (c.inLookUp ? counting.statusError : counting.openError) = c.error;
    job.reconnectLimit = 120;
    job.sources = {counting.path};
    job.running = true;
    host.lines.clear();
    fetchwise::CopyEngine engine(job, host, counting, clock);
    engine.CopyThreadMain();
    EXPECT_NE(job.jobFlags & RESULT_READ_ERROR, 0);
    const std::vector<int64_t>& times = c.inLookUp ? counting.looked : counting.opened;
    if (c.attempts != 0) {
      EXPECT_EQ(times.size(), c.attempts);
      continue;
    }
    ASSERT_GE(times.size(), 5u);
    EXPECT_LE(times.size(), 20u) << "not hammered for two minutes";
    for (size_t i = 1; i < times.size(); ++i) {
      EXPECT_GE(times[i] - times[i - 1], 2000) << "attempt " << i;
      // Never closer, but for the last pause, which the limit may cut short.
      if (i > 1 && i + 1 < times.size()) {
        EXPECT_GE(times[i] - times[i - 1], times[i - 1] - times[i - 2]) << "attempt " << i;
      }
    }
    EXPECT_GT(times[2] - times[1], times[1] - times[0]) << "growing";
    EXPECT_GE(times.back() - times.front(), 119000) << "the whole limit is waited";
  }
}

// A share that refuses whoever asks, counting the asking.
class RefusingFileSystem final : public FileSystem {
 public:
  FsResult<std::unique_ptr<File>> Open(const std::string&, OpenMode) override { return {nullptr, Ask()}; }
  FsResult<FileStatus> Status(const std::string&) override { return {{}, Ask()}; }
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string&) override { return {nullptr, Ask()}; }
  int CreateFolder(const std::string&) override { return Ask(); }
  int SetTimes(const std::string&, const FileTimes&) override { return Ask(); }
  int SetReadOnly(const std::string&, bool) override { return Ask(); }
  int Remove(const std::string&) override { return Ask(); }
  int logons = 0;

 private:
  int Ask() {
    ++logons;
    return EACCES;
  }
};

TEST_F(DestinationSafetyTest, WrongCredentialsAreTriedOnceEachNotForTheWholeLimit) {
  RefusingFileSystem asUser, asGuest;
  UserThenGuestFileSystem network(asUser, asGuest);
  RoutingFileSystem files(LocalFileSystem::Instance(), network);
  // A file is asked about once; a share is asked three times: who it is (to enter each folder
  // once), whether the destination lies inside it, and its listing. Never once per pause.
  for (const auto& [source, asks] : std::vector<std::pair<std::string, int>>{
           {"\\\\filmbox\\private\\secret.avi", 1}, {"\\\\filmbox\\private", 3}}) {
    SCOPED_TRACE(source);
    asUser.logons = asGuest.logons = 0;
    job.sources = {source};
    job.running = true;
    host.lines.clear();
    fetchwise::CopyEngine engine(job, host, files, clock);
    engine.CopyThreadMain();
    EXPECT_EQ(job.jobFlags, RESULT_READ_ERROR);
    EXPECT_EQ(host.lines.back(), "connection failed, error = 13 ");
    EXPECT_EQ(asUser.logons, asks);
    EXPECT_EQ(asGuest.logons, asks);
  }
}

}  // namespace
}  // namespace lan::test
