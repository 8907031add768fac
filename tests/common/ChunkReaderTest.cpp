// The read-ahead hands out a file chunk by chunk from large reads, ends when the source ends
// early, and never holds up a caller that stops.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "common/fs/ChunkReader.h"
#include "common/fs/FaultyFileSystem.h"
#include "common/fs/LocalFileSystem.h"
#include "tests/support/TempDir.h"

namespace lan::test {
namespace {

// Runs `work` on a thread of its own and tells whether it returned within a generous
// while: a guard that turns a hang into a failure. What `work` uses must be owned by it.
bool Returns(std::function<void()> work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
  }).detach();
  return finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

TEST(ChunkReader, LargeReadsAreHandedOutInWholeChunksAndAFailureAtTheChunkItHit) {
  // Several large reads' worth of a file whose every byte tells its place. The source gives at
  // most `piece` bytes per read; in the failing cases the read that reaches a point inside the
  // second large read fails, so that read ends with part of its bytes, at a chunk's boundary or
  // inside one.
  constexpr size_t kChunk = 100 * 1024;  // not a divisor of the large reads
  constexpr size_t kSize = 3 * ChunkReader::kNetworkRead + 12345;
  constexpr int64_t kFailAt = ChunkReader::kNetworkRead * 5 / 4 + 1000;
  std::string content(kSize, '\0');
  for (size_t i = 0; i < kSize; ++i) content[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  TempDir dir;
  const std::string path = dir / "f";
  WriteLocalFile(path, content);
  struct Case {
    bool failing;
    size_t piece;
  };
  for (const Case& t : {Case{false, 64 * 1024}, Case{true, 64 * 1024}, Case{true, kChunk}}) {
    SCOPED_TRACE(testing::Message() << t.failing << " " << t.piece);
    FaultyFileSystem fs(LocalFileSystem::Instance());
    fs.ShortReads(path, t.piece);
    if (t.failing) fs.FailReadAt(path, kFailAt, /*repeatedly=*/true);
    std::unique_ptr<File> file = fs.Open(path, OpenMode::Read).value;
    ASSERT_TRUE(file);
    std::string got;
    int error = 0;
    size_t errorChunkSize = 0;
    {
      ChunkReader reader(*file, 0, kSize, kChunk, ChunkReader::kNetworkRead);
      for (;;) {
        ChunkReader::Chunk c = reader.Next();
        ASSERT_LE(c.size, kChunk);
        got.append(reinterpret_cast<const char*>(c.data), c.size);
        if (c.error != 0) {
          error = c.error;
          errorChunkSize = c.size;
          break;
        }
        if (c.size < kChunk) break;  // the end
      }
      EXPECT_EQ(reader.Next().size, 0u) << "nothing follows the end or the error";
    }
    EXPECT_TRUE(got == content.substr(0, got.size())) << "the bytes, in their order";
    if (!t.failing) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(got.size(), kSize) << "every chunk but the last came whole";
      continue;
    }
    EXPECT_EQ(error, EIO);
    // The whole chunks came without the error; it comes with what was got of the next chunk,
    // and nothing got before the failing read is dropped.
    EXPECT_EQ((got.size() - errorChunkSize) % kChunk, 0u);
    EXPECT_LT(errorChunkSize, kChunk);
    EXPECT_LE(got.size(), size_t{kFailAt});
    EXPECT_GT(got.size() + t.piece, size_t{kFailAt});
  }
}

TEST(ChunkReader, ASourceThatEndsEarlyEndsTheReadingForGood) {
  // The copy was told a length (the listing's size); the file is shorter now: it shrank on the
  // server, or was cut at a chunk's boundary, or emptied.
  constexpr size_t kChunk = 4096;
  for (size_t actual : {size_t{0}, kChunk, 2 * kChunk + 100}) {
    SCOPED_TRACE(actual);
    auto dir = std::make_shared<TempDir>();
    WriteLocalFile(*dir / "f", std::string(actual, 'x'));
    auto file = std::shared_ptr<File>(LocalFileSystem::Instance().Open(*dir / "f", OpenMode::Read).value);
    ASSERT_TRUE(file);
    auto reader = std::make_shared<ChunkReader>(*file, 0, 10 * kChunk, kChunk);
    auto got = std::make_shared<size_t>(0);
    auto emptyAfter = std::make_shared<int>(0);
    ASSERT_TRUE(Returns([dir, file, reader, got, emptyAfter] {
      for (;;) {
        ChunkReader::Chunk c = reader->Next();
        *got += c.size;
        if (c.size < kChunk) break;
      }
      // A caller that asks again, as a loop that still expects the listed length does.
      for (int i = 0; i < 3; ++i) {
        ChunkReader::Chunk c = reader->Next();
        *emptyAfter += c.size == 0 && c.error == 0 && !c.stopped;
      }
    })) << "a call after the end waits for nothing";
    EXPECT_EQ(*got, actual);
    EXPECT_EQ(*emptyAfter, 3);
  }
}

TEST(ChunkReader, AStoppedCallerIsNeverHeldByAReadThatHangs) {
  // A read that does not return, as one of a silent server does.
  auto dir = std::make_shared<TempDir>();
  const std::string path = *dir / "silent";
  WriteLocalFile(path, std::string(8192, 'x'));
  auto faulty = std::make_shared<FaultyFileSystem>(LocalFileSystem::Instance());
  faulty->HangReadAt(path, 0);
  FsResult<std::unique_ptr<File>> opened = faulty->Open(path, OpenMode::Read);
  ASSERT_TRUE(opened.ok());
  auto file = std::make_shared<std::unique_ptr<File>>(std::move(opened.value));
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto outcome = std::make_shared<ChunkReader::Chunk>();
  // Stop is pressed while the reader waits, from another thread.
  std::thread stopper([stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    *stop = true;
  });
  EXPECT_TRUE(Returns([dir, file, stop, outcome] {
    auto reader = std::make_unique<ChunkReader>(**file, 0, 1 << 20, 4096);
    *outcome = reader->Next([&] { return stop->load(); });
    reader->Abandon(std::move(*file));
    reader.reset();  // does not wait for the read
  })) << "Next gave up and the reader was left behind at once";
  stopper.join();
  EXPECT_TRUE(outcome->stopped);
  EXPECT_EQ(outcome->size, 0u);
  // The read returns now; the reader left behind closes the file by itself.
  faulty->ReleaseHungReads();
}

}  // namespace
}  // namespace lan::test
