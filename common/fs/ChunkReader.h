#pragma once
// Reads a file's chunks ahead of the copy loop on a thread of its own, so that reading the
// next chunk (from the network or the disk) overlaps writing the last one.
//
// Over a network every read costs a round trip before its first byte comes; a caller whose
// chunks are small can ask for larger reads (a server pipelines such a read), which are handed
// out chunk by chunk. A failed large read then reports its error at the first chunk it did not
// get whole: a caller that must know which chunk failed keeps one read per chunk.
//
// A read over a network can hang for as long as the server keeps silent. So that a copy can be
// stopped whatever the reading thread is doing, the caller can wait with a stop request
// (Next(stopRequested)) and leave the reader behind (Abandon) without waiting for that read.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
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
    int error = 0;         // the read failed; nothing more follows
    bool stopped = false;  // the caller asked to stop before the chunk came; no data
  };

  // A read size that keeps a LAN link busy.
  static constexpr size_t kNetworkRead = size_t{1} << 20;

  // Reads [position, limit) of `file` (positioned at `position`) and hands it out in chunks of
  // `chunkSize`, reading at least `readAtLeast` bytes at once (rounded up to whole chunks).
  ChunkReader(File& file, int64_t position, int64_t limit, size_t chunkSize, size_t readAtLeast = 0);
  // Stops reading; the file may be closed afterwards. Waits for a read in progress, unless
  // the reader was abandoned.
  ~ChunkReader();
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // The next chunk, waiting for it; its bytes stay valid until the following call. A chunk
  // shorter than asked (or empty) means the file ended there. A failed read gives the whole
  // chunks it got, then what it got of the next one (maybe nothing) with the error. Once the
  // file has ended or a read failed, every further call returns an empty chunk at once.
  Chunk Next();
  // The same, but gives up with a `stopped` chunk as soon as `stopRequested()` says so; it is
  // asked at least every 100 ms while the read is under way.
  Chunk Next(const std::function<bool()>& stopRequested);

  // Stops reading without waiting for a read in progress. The reader takes `file` (the one it
  // reads) and closes it on its own thread once that read returns; the caller may destroy the
  // reader at once, and must not use the file again.
  void Abandon(std::unique_ptr<File> file);

 private:
  // One read's bytes.
  struct Slot {
    std::vector<unsigned char> bytes;
    size_t size = 0;
    int error = 0;
    bool full = false;
  };
  // Everything the reading thread touches, kept alive by that thread when it is left behind.
  struct State {
    File* file = nullptr;
    std::unique_ptr<File> owned;  // set by Abandon: closed when the reading thread ends
    int64_t position = 0;
    int64_t limit = 0;
    size_t chunkSize = 0;
    size_t requestSize = 0;
    Slot slots[2];
    int consumerSlot = -1;  // the slot the consumer holds
    size_t handedOut = 0;   // how much of the consumer's slot has been handed out
    bool errorHandedOut = false;
    int nextToRead = 0;
    int nextToTake = 0;
    bool stop = false;
    bool ended = false;  // the reading thread read its last chunk (the end, or an error)
    std::mutex mutex;
    std::condition_variable changed;
  };
  static void ReadLoop(const std::shared_ptr<State>& state);
  // Hands out the next chunk of the consumer's slot, or of the next full slot (or nothing).
  bool PieceLeft() const;
  Chunk Piece();
  Chunk Take();
  void HandBack();

  std::shared_ptr<State> state_;
  bool abandoned_ = false;
  std::thread thread_;
};

}  // namespace lan
