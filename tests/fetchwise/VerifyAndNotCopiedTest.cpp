// Verify: the source and the copy read whole and their CRC-32 compared, also where a resume or
// a length alone decided; Abort during it. What a job did not copy, and why, for a retry.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "tests/fetchwise/CopyFixture.h"
#include "tests/support/RunProgram.h"

namespace lan::test {
namespace {

using fetchwise::RESULT_READ_ERROR;
using fetchwise::RESULT_WRITE_ERROR;

class VerifyTest : public CopyFixture {
 protected:
  void SetUp() override {
    content = Pattern(2 * kMiB + 777);
    WriteLocalFile(film, content);
    job.verify = true;
  }
  bool HasLine(const std::string& line) const {
    return std::find(host.lines.begin(), host.lines.end(), line) != host.lines.end();
  }
  std::string Verified() const { return "\"film.avi\"  verified, crc32 = " + Hex(ZlibCrc(content)); }

  std::string content;
  std::string film = src + "/film.avi";
  std::string copied = dest + "/film.avi";
};

// What the destination held before the run decides what verify finds; the log's own CRC
// covers only the bytes of the run.
TEST_F(VerifyTest, TheWholeFilesAreComparedWhateverTheDestinationHeldBefore) {
  struct Case {
    const char* name;
    size_t had;       // bytes at the destination before
    bool corrupt;     // one of them differs from the source
    bool same;        // what verify must find
  };
  for (const Case& c : {Case{"fresh", 0, false, true}, Case{"resumed", kMiB + 5, false, true},
                        Case{"resumed over a bad byte", kMiB + 5, true, false},
                        Case{"there by its length", 2 * kMiB + 777, false, true},
                        Case{"there by its length, not the same", 2 * kMiB + 777, true, false}}) {
    SCOPED_TRACE(c.name);
    host.lines.clear();
    host.log.Clear();
    LocalFileSystem::Instance().Remove(copied);
    if (c.had != 0) {
      std::string before = content.substr(0, c.had);
      if (c.corrupt) before[c.had / 2] ^= 0x55;
      WriteLocalFile(copied, before);
    }
    const int flags = Run({film});
    EXPECT_EQ(HasLine(Verified()), c.same);
    EXPECT_EQ(flags, c.same ? 0 : RESULT_READ_ERROR);
    if (c.same) {
      EXPECT_TRUE(job.notCopied.empty());
    } else {
      ASSERT_EQ(job.notCopied.size(), 1u);
      EXPECT_EQ(job.notCopied[0].source, film);
      EXPECT_EQ(job.notCopied[0].destinationFolder, dest);
      EXPECT_EQ(job.notCopied[0].why, "differs from the source (CRC-32)");
      EXPECT_TRUE(HasLine("not copied : " + film + " (differs from the source (CRC-32))"));
      EXPECT_FALSE(HasLine("succesfully copyed"));
    }
  }
}

TEST_F(VerifyTest, WithoutVerifyALengthAloneSaysDone) {
  job.verify = false;
  std::string before = content;
  before[10] ^= 1;
  WriteLocalFile(copied, before);
  EXPECT_EQ(Run({film}), 0);
  EXPECT_FALSE(HasLine(Verified()));
  EXPECT_TRUE(HasLine("succesfully copyed"));
}

TEST_F(VerifyTest, AbortEndsAVerifyThatWaitsForASilentServer) {
  WriteLocalFile(copied, content);  // there by its length: only verify reads the source
  faulty.HangReadAt(film, kMiB);
  auto done = std::async(std::launch::async, [&] { return Run({film}); });
  while (faulty.HungReads() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  job.running = false;
  // A generous bound: a verify that waited for the read would never end.
  ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(done.get(), 0);
  EXPECT_TRUE(job.threadFinished);
  EXPECT_EQ(faulty.HungReads(), 1) << "the read was left behind, not waited for";
  EXPECT_TRUE(job.notCopied.empty()) << "an aborted verify finds nothing against the copy";
  faulty.ReleaseHungReads();
}

TEST_F(VerifyTest, ACopyThatCannotBeReadWholeIsNotCalledVerified) {
  WriteLocalFile(copied, content);
  faulty.FailReadAt(film, kMiB, true, EIO);
  job.reconnectLimit = 0;
  EXPECT_EQ(Run({film}), RESULT_READ_ERROR);
  EXPECT_FALSE(HasLine(Verified()));
  ASSERT_EQ(job.notCopied.size(), 1u);
  EXPECT_EQ(job.notCopied[0].why.rfind("not verified: the source cannot be read", 0), 0u) << job.notCopied[0].why;
}

class NotCopiedTest : public CopyFixture {};

TEST_F(NotCopiedTest, EachSourceAndFileNotCopiedIsListedWithItsFolderAndWhy) {
  WriteLocalFile(src + "/tree/a.bin", Pattern(1000));
  WriteLocalFile(src + "/tree/b.bin", Pattern(2000, 2));
  // Something planted in a.bin's place at the destination: that file alone is left.
  LocalFileSystem::Instance().CreateFolder(dest + "/tree");
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dest + "/tree/a.bin").c_str()), 0);
  const std::string missing = src + "/missing.avi";
  job.reconnectLimit = 0;
  Run({src + "/tree", missing});
  ASSERT_EQ(job.notCopied.size(), 2u);
  EXPECT_EQ(job.notCopied[0].source, src + "/tree/a.bin");
  EXPECT_EQ(job.notCopied[0].destinationFolder, dest + "/tree");
  EXPECT_EQ(job.notCopied[0].why, "is a symbolic link, not written");
  EXPECT_EQ(job.notCopied[1].source, missing);
  EXPECT_EQ(job.notCopied[1].destinationFolder, dest);
  EXPECT_EQ(job.notCopied[1].why, ErrorText(ENOENT));
  EXPECT_EQ(ReadLocalFile(dest + "/tree/b.bin"), Pattern(2000, 2));
}

TEST_F(NotCopiedTest, ASourceGoesIntoItsOwnFolderWhereOneIsGiven) {
  WriteLocalFile(src + "/tree/a.bin", Pattern(1000));
  job.destinations = {"", dest + "/tree/"};
  Run({src + "/tree", src + "/tree/a.bin"});
  EXPECT_EQ(ReadLocalFile(dest + "/tree/a.bin"), Pattern(1000));
  EXPECT_FALSE(LocalFileSystem::Instance().Status(dest + "/a.bin").ok());
  EXPECT_TRUE(job.notCopied.empty());
}

TEST_F(NotCopiedTest, PartSizeZeroSaysSoAndNothingElse) {
  WriteLocalFile(src + "/film.avi", Pattern(5000));
  host.parts.copyByParts = true;
  host.parts.partSize = 0;
  EXPECT_EQ(Run({src + "/film.avi"}), RESULT_WRITE_ERROR);
  EXPECT_EQ(host.lines, Concat({Header(), {"total size = 5000 bytes,    0 mb, destination : " + dest, "",
                                           "part size 0 is not allowed, \"film.avi\" not copied"}}));
  ASSERT_EQ(job.notCopied.size(), 1u);
  EXPECT_EQ(job.notCopied[0].why, "part size 0 is not allowed");
}

// The console's --verify: a copy as long as the source but not the same is found and fails.
TEST(FetchwiseCliVerify, FindsACopyThatALengthAloneWouldPass) {
  TempDir dir;
  WriteLocalFile(dir / "src/a.avi", "1234567890");
  WriteLocalFile(dir / "dst/a.avi", "1234567899");
  ProgramOutput plain = RunProgram({FETCHWISE_CLI, "-d", dir / "dst", dir / "src/a.avi"});
  EXPECT_EQ(plain.exitCode, 0);
  ProgramOutput verified = RunProgram({FETCHWISE_CLI, "--verify", "-d", dir / "dst", dir / "src/a.avi"});
  EXPECT_EQ(verified.exitCode, fetchwise::RESULT_READ_ERROR);
  EXPECT_NE(verified.out.find((dir / "dst/a.avi") + " differs from the source"), std::string::npos) << verified.out;
  WriteLocalFile(dir / "dst/a.avi", "1234567890");
  ProgramOutput same = RunProgram({FETCHWISE_CLI, "--verify", "-d", dir / "dst", dir / "src/a.avi"});
  EXPECT_EQ(same.exitCode, 0);
  char line[64];
  std::snprintf(line, sizeof line, "\"a.avi\"  verified, crc32 = 0x%08lx",
                ::crc32(0L, reinterpret_cast<const Bytef*>("1234567890"), 10));
  EXPECT_NE(same.out.find(line), std::string::npos) << same.out;
  EXPECT_NE(RunProgram({FETCHWISE_CLI, "--help"}).out.find("--verify"), std::string::npos);
}

}  // namespace
}  // namespace lan::test
