#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "tests/fetchwise/CopyFixture.h"
#include "tests/support/ForwardingFileSystem.h"

namespace lan::test {
namespace {

using fetchwise::CopyEngine;
using fetchwise::CopyEntry;
using fetchwise::RESULT_CHUNK_SKIPPED;
using fetchwise::RESULT_READ_ERROR;
using fetchwise::RESULT_WRITE_ERROR;


class FileCopyTest : public CopyFixture {
 protected:
  void SetUp() override {
    content = Pattern(2 * kMiB + kMiB / 2);
    WriteLocalFile(film, content);
  }
  std::string FileLine(size_t bytes, int percent) const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "\"film.avi\"  %10zu bytes, %4zu mb, %3d%%", bytes, bytes >> 20,
                  percent);
    return buf;
  }
  std::vector<std::string> Opening() const {
    return Concat({Header(), {"total size = 2621440 bytes,    2 mb, destination : " + dest}});
  }

  std::string content;
  std::string film = src + "/film.avi";
  std::string copied = dest + "/film.avi";
};

TEST_F(FileCopyTest, FreshFileIsCopiedWithItsTranscriptAndCrc) {
  EXPECT_EQ(Run({film}), 0);
  EXPECT_EQ(host.lines, Concat({Opening(), {FileLine(content.size(), 100)}, Summary(ZlibCrc(content))}));
  EXPECT_TRUE(SameBytes(ReadLocalFile(copied), content));
  EXPECT_TRUE(host.SawStatus("trying to connect to " + film + ",  300 sec left..."));
  EXPECT_TRUE(host.SawStatus(FileLine(kMiB, 40)));
  EXPECT_EQ(host.jobEnded, 1) << "the window gets its Start/Abort command at a normal end";
  EXPECT_TRUE(job.threadFinished);
  // The copy carries the source's last write time.
  EXPECT_EQ(LocalFileSystem::Instance().Status(copied).value.times.lastWrite / 1'000'000'000,
            LocalFileSystem::Instance().Status(film).value.times.lastWrite / 1'000'000'000);
}

TEST_F(FileCopyTest, PartialDestinationIsResumedNotRewritten) {
  const size_t had = kMiB + 100;
  WriteLocalFile(copied, content.substr(0, had));
  EXPECT_EQ(Run({film}), 0);
  EXPECT_TRUE(SameBytes(ReadLocalFile(copied), content));
  EXPECT_TRUE(host.SawStatus(FileLine(had, 40))) << "progress starts at what was there";
  // Only the bytes copied in this run count.
  EXPECT_EQ(host.lines, Concat({Opening(), {FileLine(content.size(), 100)},
                               Summary(ZlibCrc(content.substr(had)))}));
}

TEST_F(FileCopyTest, CompleteDestinationIsKeptAsItIs) {
  WriteLocalFile(copied, std::string(content.size(), 'x'));  // even when it differs
  EXPECT_EQ(Run({film}), 0);
  EXPECT_EQ(host.lines,
            Concat({Opening(), {"\"film.avi\"     2621440 bytes,    2 mb, 100% - allready exist"},
                    Summary(0)}));
  EXPECT_EQ(ReadLocalFile(copied), std::string(content.size(), 'x'));
}

TEST_F(FileCopyTest, EmptyFileShowsHundredPercent) {
  WriteLocalFile(src + "/empty.avi", "");
  EXPECT_EQ(Run({src + "/empty.avi"}), 0);
  EXPECT_EQ(host.lines, Concat({Header(), {"total size = 0 bytes,    0 mb, destination : " + dest,
                                           "\"empty.avi\"           0 bytes,    0 mb, 100%"},
                                Summary(0)}));
  EXPECT_EQ(LocalFileSystem::Instance().Status(dest + "/empty.avi").value.size, 0);
  EXPECT_EQ(host.lastPerMille, 1000);
}

TEST_F(FileCopyTest, LostSourceThatComesBackWithinTheLimitIsResumed) {
  faulty.FailReadAt(film, kMiB + 5000, /*repeatedly=*/false);
  host.onMessage = [&](const std::string& text) {
    if (text == "error 32 reading film.avi") faulty.FailOpen(film, 3, ECONNREFUSED);  // the host is gone
  };
  EXPECT_EQ(Run({film}), 0);
  EXPECT_TRUE(SameBytes(ReadLocalFile(copied), content));
  // Three refused attempts, 2, 3 and 4.5 seconds apart.
  EXPECT_EQ(host.lines, Concat({Opening(), {FileLine(content.size(), 100)}, Summary(ZlibCrc(content), 0, 9)}));
  // The countdown while the share was away.
  EXPECT_TRUE(host.SawStatus("trying to connect to " + film + ",  300 sec left..."));
  EXPECT_TRUE(host.SawStatus("trying to connect to " + film + ",  299 sec left..."));
  EXPECT_TRUE(host.SawStatus("trying to connect to " + film + ",  298 sec left..."));
}

TEST_F(FileCopyTest, ReconnectLimitRunningOutEndsTheSource) {
  job.reconnectLimit = 5;
  faulty.FailReadAt(film, kMiB + 5000, false);
  host.onMessage = [&](const std::string& text) {
    if (text == "error 32 reading film.avi") faulty.FailOpen(film, 1'000'000, EHOSTUNREACH);
  };
  EXPECT_EQ(Run({film}), RESULT_READ_ERROR);
  EXPECT_EQ(job.jobFlags, RESULT_READ_ERROR);
  EXPECT_EQ(host.lines,
            Concat({Header(), {"total size = 2621440 bytes,    2 mb, destination : " + dest,
                               film + " reconnect limit over, try again",
                               "time taken : 0 min,  5 sec", "",
                               "done, crc32 = " + Hex(ZlibCrc(content.substr(0, kMiB))) + ", errors fixed : 0",
                               "read error, try again later"}}));
  EXPECT_TRUE(SameBytes(ReadLocalFile(copied), content.substr(0, kMiB))) << "what was copied stays";
  EXPECT_TRUE(host.SawStatus("trying to connect to " + film + ",    1 sec left..."));
}

TEST_F(FileCopyTest, ASourceNotFoundFailsAtOnceAndTheSourcesAfterItAreStillCopied) {
  const std::string missing = src + "/missing.avi";
  Run({missing, film});
  EXPECT_EQ(job.jobFlags, RESULT_READ_ERROR) << "the job as a whole failed";
  EXPECT_EQ(host.lines, Concat({Header(), {"from " + missing + "  to " + dest + ",  300 sec limit...",
                                           "connection failed, error = 2 "},
                                {Opening().back()}, {FileLine(content.size(), 100)}, Summary(ZlibCrc(content)),
                                {"", "sources not copied : 1 of 2", missing}}));
  EXPECT_EQ(clock.SleptMs(), 0) << "no such file does not go away by waiting";
  EXPECT_TRUE(SameBytes(ReadLocalFile(copied), content));
}

TEST_F(FileCopyTest, WriteFailureIsReportedAndStopsTheFile) {
  faulty.FailWriteAfter(copied, kMiB + kMiB / 2);
  EXPECT_EQ(Run({film}), RESULT_WRITE_ERROR);
  EXPECT_EQ(host.lines,
            Concat({Opening(),
                    {FileLine(kMiB, 40), "eror 32 writing film.avi", "time taken : 0 min,  0 sec", "",
                     "done, crc32 = " + Hex(ZlibCrc(content.substr(0, kMiB))) + ", errors fixed : 0",
                     "write error (not enough disk space/access denied/file opened by another program ?)"}}));
}

TEST_F(FileCopyTest, SkipUnreadableWritesZerosThatTheNextRunReReadsAlone) {
  job.skipUnreadable = true;
  faulty.FailReadAt(film, kMiB + 5000, false);
  Run({film});
  std::string expected = content;
  std::fill(expected.begin() + kMiB, expected.begin() + 2 * kMiB, '\0');
  EXPECT_TRUE(SameBytes(ReadLocalFile(copied), expected));
  // The CRC is that of the file as written, and the line says so; never "succesfully".
  EXPECT_EQ(host.lines, Concat({Opening(), {FileLine(content.size(), 100)},
                                {"time taken : 0 min,  0 sec", "",
                                 "done, crc32 = " + Hex(ZlibCrc(expected)) +
                                     " of the bytes written (skipped blocks as zeros), errors fixed : 0",
                                 "", "not all blocks could be read: they are zeros for now, copy again to re-read them",
                                 "1 blocks skipped",
                                 "not copied : " + film + " (skipped blocks are zeros, listed in " + copied + ".skipped)"}}));
  EXPECT_TRUE(host.SawStatus("1 blocks skipped..."));
  EXPECT_EQ(job.jobFlags, RESULT_CHUNK_SKIPPED) << "scripts hear of the zeros";
  const std::string map = ReadLocalFile(copied + ".skipped");
  EXPECT_NE(map.find("\n1048576 1048576\n"), std::string::npos) << map;

  // The next run, with the source readable again, reads the skipped range and nothing else.
  faulty.ClearFaults();
  host.lines.clear();
  job.skipUnreadable = false;
  job.running = true;
  EXPECT_EQ(Run({film}), 0);
  EXPECT_TRUE(SameBytes(ReadLocalFile(copied), content));
  EXPECT_EQ(host.lines, Concat({Opening(), {FileLine(content.size(), 100)},
                                Summary(ZlibCrc(content.substr(kMiB, kMiB)))}));
  EXPECT_FALSE(std::filesystem::exists(copied + ".skipped")) << "the map goes once the file is whole";
}

TEST_F(FileCopyTest, SkipUnreadableTakesOnlyAnUnreadableBlockForZeros) {
  // A time-out or a lost connection is waited out like any lost source; a bad block is not.
  struct Case {
    int error;
    bool zeros;
  };
  for (const Case c : {Case{EIO, true}, Case{ETIMEDOUT, false}, Case{ECONNRESET, false}, Case{ENOTCONN, false}}) {
    SCOPED_TRACE(c.error);
    std::filesystem::remove(copied);
    std::filesystem::remove(copied + ".skipped");
    faulty.ClearFaults();
    host.lines.clear();
    job.running = true;
    job.skipUnreadable = true;
    faulty.FailReadAt(film, kMiB + 5000, false, c.error);
    Run({film});
    EXPECT_EQ(ReadLocalFile(copied) == content, !c.zeros);
    EXPECT_EQ(std::filesystem::exists(copied + ".skipped"), c.zeros);
    EXPECT_EQ(host.lines.back() == "succesfully copyed", !c.zeros) << host.lines.back();
  }
}

TEST_F(FileCopyTest, CheckRepairsAFirstReadingThatWasWrong) {
  job.checkAfterCopy = true;
  job.bufferSize = static_cast<uint32_t>(kMiB);
  faulty.AlterReadAt(film, 1234567, 1);  // only the first reading of that byte is wrong
  EXPECT_EQ(Run({film}), 0);
  EXPECT_TRUE(SameBytes(ReadLocalFile(copied), content)) << "the right bytes were written";
  EXPECT_EQ(job.errorsCounter, 1);
  EXPECT_EQ(host.lines, Concat({Opening(), {FileLine(content.size(), 100)}, Summary(ZlibCrc(content), 1)}));
  EXPECT_TRUE(host.SawStatus("errors : 1"));
}

TEST_F(FileCopyTest, CheckDecidesABlockThatNeverReadsTheSameAtSixteenVersions) {
  job.checkAfterCopy = true;
  faulty.AlterReadAt(film, 2 * kMiB + 10, 1000, /*varying=*/true);
  EXPECT_EQ(Run({film}), 0);
  EXPECT_EQ(job.errorsCounter, 15) << "versions 1 to 15 each counted once";
  EXPECT_TRUE(host.SawStatus("errors : 1"));
  EXPECT_TRUE(host.SawStatus("new errors : 15"));
  std::string got = ReadLocalFile(copied);
  ASSERT_EQ(got.size(), content.size());
  got[2 * kMiB + 10] = content[2 * kMiB + 10];
  EXPECT_TRUE(SameBytes(got, content)) << "only the disputed byte can differ";
}

TEST_F(FileCopyTest, CleanCheckFixesNothingAndKeepsMarginsInsideTheFile) {
  job.checkAfterCopy = true;
  job.bufferSize = 64 * 1024;
  job.checkCycles = 2;
  // A read that reaches past the end of the file fails: the margins must not.
  faulty.FailReadAt(film, static_cast<int64_t>(content.size()), /*repeatedly=*/true);
  EXPECT_EQ(Run({film}), 0);
  EXPECT_EQ(job.errorsCounter, 0);
  EXPECT_TRUE(SameBytes(ReadLocalFile(copied), content));
}

TEST_F(FileCopyTest, AbortDuringTheChecksWritesNothingMoreAndALaterJobResumes) {
  job.checkAfterCopy = true;
  job.bufferSize = static_cast<uint32_t>(kMiB);
  faulty.AlterReadAt(film, kMiB + 2000, 1);  // past the first chunk's widest margin
  host.onMessage = [&](const std::string& text) {
    if (text == "errors : 1") job.running = false;  // Abort while the second chunk is checked
  };
  Run({film});
  EXPECT_TRUE(SameBytes(ReadLocalFile(copied), content.substr(0, kMiB))) << "the disputed chunk was not written";
  EXPECT_EQ(host.lines.back(), "canceled, crc32 = " + Hex(ZlibCrc(content.substr(0, kMiB))) +
                                   ", errors fixed : 1");
  EXPECT_EQ(host.jobEnded, 0);

  RecordingHost second;
  host.onMessage = nullptr;
  faulty.ClearFaults();
  job.running = true;
  CopyEngine again(job, second, faulty, clock);
  job.sources = {film};
  EXPECT_EQ(again.CopyThreadMain(), 0);
  EXPECT_TRUE(SameBytes(ReadLocalFile(copied), content));
}

TEST_F(FileCopyTest, AbortEndsTheCopyWhileTheReadAheadWaitsForASilentSource) {
  job.bufferSize = static_cast<uint32_t>(kMiB);  // the second chunk is read ahead, and hangs
  faulty.HangReadAt(film, kMiB + 10);
  std::atomic<bool> finished{false}, firstWritten{false};
  host.onMessage = [&](const std::string& text) {
    if (text == FileLine(kMiB, 40)) firstWritten = true;
  };
  std::thread abort([&] {
    while (faulty.HungReads() == 0 || !firstWritten) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    job.running = false;  // Abort while the read-ahead waits
    // A guard only: without it a copy that waits for the read would hang the test for good.
    for (int i = 0; i < 30000 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    faulty.ReleaseHungReads();
  });
  Run({film});
  const int stillHung = faulty.HungReads();
  finished = true;
  abort.join();
  EXPECT_EQ(stillHung, 1) << "the copy ended while the read still waited";
  EXPECT_EQ(host.lines.back(), "canceled, crc32 = " + Hex(ZlibCrc(content.substr(0, kMiB))) + ", errors fixed : 0");
  EXPECT_TRUE(SameBytes(ReadLocalFile(copied), content.substr(0, kMiB)));
  faulty.ReleaseHungReads();
  while (faulty.HungReads() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(FileCopyTest, ASourceShorterThanListedEndsTheFile) {
  // The file shrinks between the listing and the copy, at a chunk boundary and inside a chunk.
  job.bufferSize = static_cast<uint32_t>(kMiB);
  for (size_t left : {kMiB, kMiB + kMiB / 3, size_t{0}}) {
    SCOPED_TRACE(left);
    WriteLocalFile(film, content);
    std::filesystem::remove(copied);
    host.onMessage = [&](const std::string& text) {
      if (text.rfind("trying to connect to", 0) == 0) ::truncate(film.c_str(), static_cast<off_t>(left));
    };
    host.lines.clear();
    job.running = true;
    EXPECT_EQ(Run({film}), 0);
    EXPECT_TRUE(SameBytes(ReadLocalFile(copied), content.substr(0, left)));
  }
}

TEST_F(CopyFixture, FolderSourceIsScannedSortedAndCopied) {
  // Folders first, then by extension, then by name, byte by byte; dot entries left out.
  for (std::string f : {"b", "a.x", "b/deep"}) LocalFileSystem::Instance().CreateFolder(src + "/" + f);
  for (std::string f : {"z", "b.AVI", "a.avi", "c.avi", ".hidden", "b/deep/d.mp3", "a.x/e.mp3"}) {
    WriteLocalFile(src + "/" + f, f + " content");
  }
  EXPECT_EQ(Run({src}), 0);
  const auto line = [](const std::string& relative) {
    const std::string name = relative.substr(relative.rfind('/') + 1);
    char buf[128];
    std::snprintf(buf, sizeof buf, "\"%s\"  %10zu bytes,    0 mb, 100%%", name.c_str(),
                  relative.size() + 8);  // the content is the path and " content"
    return std::string(buf);
  };
  std::string crcInput;
  for (std::string f : {"b/deep/d.mp3", "a.x/e.mp3", "z", "b.AVI", "a.avi", "c.avi"}) crcInput += f + " content";
  EXPECT_EQ(host.lines,
            Concat({Header(),
                    {"total size = " + std::to_string(crcInput.size()) + " bytes,    0 mb, files : 6, folders : 3",
                     "copying from \"" + src + "\" to \"" + dest + "\" ...", "b\\", "deep\\", line("b/deep/d.mp3"),
                     "a.x\\", line("a.x/e.mp3"), line("z"), line("b.AVI"), line("a.avi"), line("c.avi")},
                    Summary(ZlibCrc(crcInput))}));
  EXPECT_EQ(ReadLocalFile(dest + "/src/b/deep/d.mp3"), "b/deep/d.mp3 content");
  EXPECT_EQ(LocalFileSystem::Instance().Status(dest + "/src/.hidden").error, ENOENT);
}

// Lists a folder with one extra entry whose name a hostile server could send.
class HostileListing final : public DirectoryListing {
 public:
  HostileListing(std::unique_ptr<DirectoryListing> inner, std::string name)
      : inner_(std::move(inner)), name_(std::move(name)) {}
  std::optional<DirEntry> Next() override {
    if (!name_.empty()) {
      DirEntry e;
      e.name = std::exchange(name_, "");
      e.status.size = 3;
      return e;
    }
    return inner_->Next();
  }
  int Error() const override { return inner_->Error(); }

 private:
  std::unique_ptr<DirectoryListing> inner_;
  std::string name_;
};

TEST_F(CopyFixture, ANameThatIsNotOnePathPartIsRefusedAndReported) {
  WriteLocalFile(src + "/good.avi", "good");
  class Hostile : public ForwardingFileSystem {
   public:
    Hostile(FileSystem& inner, std::string folder) : ForwardingFileSystem(inner), folder_(std::move(folder)) {}
    FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& p) override {
      auto r = inner_.List(p);
      if (r.ok() && p == folder_) r.value = std::make_unique<HostileListing>(std::move(r.value), "x/../../escape.avi");
      return r;
    }

   private:
    std::string folder_;
  } hostile(LocalFileSystem::Instance(), src);

  job.sources = {src};
  job.running = true;
  CopyEngine engine(job, host, hostile, clock);
  EXPECT_EQ(engine.CopyThreadMain(), fetchwise::RESULT_SCAN_INCOMPLETE);
  EXPECT_EQ(ReadLocalFile(dest + "/src/good.avi"), "good") << "the rest is copied";
  EXPECT_EQ(LocalFileSystem::Instance().Status(dir / "escape.avi").error, ENOENT);
  const std::vector<std::string>& l = host.lines;
  EXPECT_NE(std::find(l.begin(), l.end(), "refused entry \"x/../../escape.avi\" in " + src +
                                              ": not a usable file name"), l.end());
  EXPECT_EQ(l.back(), "errors while scanning folders, some files may be missed");
  EXPECT_EQ(std::find(l.begin(), l.end(), "succesfully copyed"), l.end());
}

TEST(CopyEngineOrder, SortsFoldersThenExtensionThenNameBytewise) {
  std::vector<std::unique_ptr<CopyEntry>> kids;
  for (auto [name, folder] : std::vector<std::pair<std::string, bool>>{
           {"z", false}, {"b.AVI", false}, {"a.avi", false}, {"c.avi", false}, {"b", true},
           {"a.x", true}, {"\xD0\x96.avi", false}}) {
    auto e = std::make_unique<CopyEntry>();
    e->name = name;
    e->attributes = folder ? static_cast<uint32_t>(ATTR_DIRECTORY) : 0u;
    kids.push_back(std::move(e));
  }
  CopyEngine::SortChildren(kids);
  std::vector<std::string> order;
  for (auto& k : kids) order.push_back(k->name);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a.x", "z", "b.AVI", "a.avi", "c.avi", "\xD0\x96.avi"}));
}

}  // namespace
}  // namespace lan::test
