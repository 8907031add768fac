// The read-ahead ends when the source ends early, and never holds up a caller that stops.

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
  // A named pipe with a writer that says nothing: a read of it waits as one of a silent
  // server does.
  auto dir = std::make_shared<TempDir>();
  const std::string pipe = *dir / "silent";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int writer = ::open(pipe.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  FsResult<std::unique_ptr<File>> opened = LocalFileSystem::Instance().Open(pipe, OpenMode::Read);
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
  ASSERT_EQ(::write(writer, "late", 4), 4);
  ::close(writer);
}

}  // namespace
}  // namespace lan::test
