#pragma once
// Reads a file's chunks one ahead of the copy loop on a thread of its own, so that reading the
// next chunk (from the network or the disk) overlaps writing the last one.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "common/fs/FileSystem.h"

namespace lan {

class ChunkReader {
 public:
  struct Chunk {
    const unsigned char* data = nullptr;
    size_t size = 0;
    int error = 0;  // the read failed; nothing more follows
  };

  // Reads [position, limit) of `file` (positioned at `position`) in chunks of `chunkSize`.
  ChunkReader(File& file, int64_t position, int64_t limit, size_t chunkSize);
  // Stops reading; the file may be closed afterwards.
  ~ChunkReader();
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // The next chunk, waiting for it; its bytes stay valid until the following call. A chunk
  // shorter than asked (or empty) means the file ended there.
  Chunk Next();

 private:
  struct Slot {
    std::vector<unsigned char> bytes;
    size_t size = 0;
    int error = 0;
    bool full = false;
  };
  void ReadLoop();

  File& file_;
  int64_t position_;
  const int64_t limit_;
  const size_t chunkSize_;
  Slot slots_[2];
  int consumerSlot_ = -1;  // the slot the consumer holds
  int nextToRead_ = 0;
  int nextToTake_ = 0;
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace lan
