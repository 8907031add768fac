#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "tests/fetchwise/CopyFixture.h"

namespace lan::test {
namespace {

using fetchwise::RESULT_WRITE_ERROR;

constexpr size_t kHeader = 1024;

class PartCopyTest : public CopyFixture {
 protected:
  void SetUp() override {
    content = Pattern(7 * kMiB + kMiB / 2);
    WriteLocalFile(film, content);
    host.parts.copyByParts = true;
    host.parts.header = kHeader;
    host.parts.partSize = kMiB;
  }
  // What part n of `content` looks like at the destination.
  std::string Part(uint32_t n) const {
    size_t start = kHeader + (n - 1) * kMiB;
    if (start >= content.size()) return content.substr(0, kHeader);
    return content.substr(0, kHeader) + content.substr(start, std::min(kMiB, content.size() - start));
  }
  int RunPart(uint32_t n, bool reget = false) {
    host.parts.partNumber = n;
    host.parts.reget = reget;
    host.lines.clear();
    return Run({film});
  }
  std::string Copied() const { return ReadLocalFile(copied); }

  std::string content;
  std::string film = src + "/film.avi";
  std::string copied = dest + "/film.avi";
};

TEST_F(PartCopyTest, FirstMiddleLastAndPastTheEnd) {
  for (uint32_t n : {1u, 3u, 8u, 9u, 500u}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(RunPart(n), 0);
    EXPECT_TRUE(SameBytes(Copied(), Part(n)));
  }
  EXPECT_EQ(Part(8).size(), kHeader + kMiB / 2 - kHeader) << "the last piece runs to the file's end";
  EXPECT_EQ(Part(9).size(), kHeader) << "past the end: the header alone";
  EXPECT_EQ(host.lines[3], "part 500, size 1048576");
}

TEST_F(PartCopyTest, FileShorterThanTheHeaderIsCopiedWholeOnce) {
  const std::string small = Pattern(500, 3);
  WriteLocalFile(src + "/small.avi", small);
  host.parts.partNumber = 2;
  EXPECT_EQ(Run({src + "/small.avi"}), 0);
  EXPECT_EQ(ReadLocalFile(dest + "/small.avi"), small);
}

TEST_F(PartCopyTest, NextPartReplacesWithoutReGetAndStaysWithIt) {
  ASSERT_EQ(RunPart(1), 0);
  ASSERT_EQ(RunPart(2), 0);
  EXPECT_TRUE(SameBytes(Copied(), Part(2))) << "without ReGet the new piece replaces the old";

  ASSERT_EQ(RunPart(1), 0);
  ASSERT_EQ(RunPart(2, /*reget=*/true), 0);
  EXPECT_TRUE(SameBytes(Copied(), Part(1))) << "with ReGet a full part 1 puts the source at part 2's end";
}

TEST_F(PartCopyTest, ReGetResumesABrokenPieceAndABrokenHeader) {
  WriteLocalFile(copied, Part(2).substr(0, kHeader + 300000));
  ASSERT_EQ(RunPart(2, true), 0);
  EXPECT_TRUE(SameBytes(Copied(), Part(2)));

  // Only part of the header made it: the header is completed, not written twice.
  WriteLocalFile(copied, content.substr(0, 500));
  ASSERT_EQ(RunPart(3, true), 0);
  EXPECT_TRUE(SameBytes(Copied(), Part(3)));
}

TEST_F(PartCopyTest, BreakInTheMiddleOfAPieceResumesInAppendMode) {
  job.bufferSize = 256 * 1024;
  faulty.FailReadAt(film, kHeader + kMiB + 600000, /*repeatedly=*/false);
  host.onMessage = [&](const std::string& text) {
    if (text == "error 32 reading film.avi") faulty.FailOpen(film, 3, ETIMEDOUT);
  };
  ASSERT_EQ(RunPart(2), 0);
  EXPECT_TRUE(SameBytes(Copied(), Part(2)));
  EXPECT_TRUE(host.SawStatus("trying to connect to " + film + ",  299 sec left..."));
  // Bytes copied in this run, in copy order: header, then the piece.
  EXPECT_EQ(job.crcRegister, ~ZlibCrc(Part(2)));
}

TEST_F(PartCopyTest, OffsetsPastFourGibibytesAreExact) {
  const std::string huge = src + "/huge.mkv";
  const int64_t start = kHeader + 4096 * static_cast<int64_t>(kMiB);  // 4 GiB + 1 KiB
  const std::string header = Pattern(kHeader, 5), piece = Pattern(kMiB, 6);
  {
    int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), static_cast<ssize_t>(header.size()));
    ASSERT_EQ(::pwrite(fd, piece.data(), piece.size(), start), static_cast<ssize_t>(piece.size()));
    ASSERT_EQ(::ftruncate(fd, 5'000'000'000), 0);  // sparse
    ::close(fd);
  }
  host.parts.partNumber = 4097;
  EXPECT_EQ(Run({huge}), 0);
  EXPECT_TRUE(SameBytes(ReadLocalFile(dest + "/huge.mkv"), header + piece));
  EXPECT_EQ(host.lines[2], "total size = 5000000000 bytes, 4768 mb, destination : " + dest);
}

TEST_F(PartCopyTest, ReGetOnADestinationHoldingThePieceOrMoreReadsNothingAndEnds) {
  // An earlier run with a bigger piece, a whole-file copy, a piece past the file's end: the
  // piece counts as complete, nothing past it is read, and the destination stays as it was.
  struct Case {
    const char* what;
    uint32_t part;
    size_t had;  // bytes of the file at the destination
  };
  const Case cases[] = {
      {"exactly header and piece", 1, kHeader + kMiB},
      {"one byte more than header and piece", 1, kHeader + kMiB + 1},
      {"header and three pieces, part 2", 2, kHeader + 3 * kMiB},
      {"the whole file, part 1", 1, content.size()},
      {"the whole file, the last part", 8, content.size()},
      {"more than the header, a part past the end", 500, kHeader + 10},
  };
  int readErrors = 0;
  host.onMessage = [&](const std::string& text) {
    // A loop of failing reads is cut short, so that the test fails rather than spins.
    if (text.rfind("error 32 reading", 0) == 0 && ++readErrors > 3) job.running = false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    readErrors = 0;
    job.running = true;
    WriteLocalFile(copied, content.substr(0, c.had));
    EXPECT_EQ(RunPart(c.part, /*reget=*/true), 0);
    EXPECT_EQ(readErrors, 0);
    EXPECT_TRUE(SameBytes(Copied(), content.substr(0, c.had)));
    char line[128];
    std::snprintf(line, sizeof line, "\"film.avi\"  %10zu bytes, %4zu mb, 100%% - part allready complete",
                  c.had, c.had >> 20);
    EXPECT_NE(std::find(host.lines.begin(), host.lines.end(), line), host.lines.end()) << line;
    EXPECT_EQ(host.lines.back(), "succesfully copyed");
  }
}

TEST_F(PartCopyTest, PartSizeZeroIsRefusedWithALine) {
  host.parts.partSize = 0;
  EXPECT_EQ(Run({film}), RESULT_WRITE_ERROR);
  EXPECT_EQ(host.lines[3], "");
  EXPECT_EQ(host.lines[4], "part size 0 is not allowed, \"film.avi\" not copied");
}

}  // namespace
}  // namespace lan::test
