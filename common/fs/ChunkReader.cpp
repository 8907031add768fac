#include "common/fs/ChunkReader.h"

#include <algorithm>

namespace lan {

ChunkReader::ChunkReader(File& file, int64_t position, int64_t limit, size_t chunkSize)
    : file_(file), position_(position), limit_(limit), chunkSize_(chunkSize) {
  for (Slot& s : slots_) s.bytes.resize(chunkSize);
  thread_ = std::thread([this] { ReadLoop(); });
}

ChunkReader::~ChunkReader() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ChunkReader::ReadLoop() {
  for (;;) {
    Slot* slot;
    {
      std::unique_lock lock(mutex_);
      // Wait for a slot that is neither full nor held by the consumer.
      changed_.wait(lock, [&] {
        return stop_ || (!slots_[nextToRead_].full && consumerSlot_ != nextToRead_);
      });
      if (stop_) return;
      slot = &slots_[nextToRead_];
    }
    const size_t want = static_cast<size_t>(
        std::clamp<int64_t>(limit_ - position_, 0, static_cast<int64_t>(chunkSize_)));
    FsResult<size_t> got = ReadFully(file_, slot->bytes.data(), want);
    bool last = !got.ok() || got.value < want || want == 0;
    {
      std::lock_guard lock(mutex_);
      slot->size = got.value;
      slot->error = got.error;
      slot->full = true;
      position_ += static_cast<int64_t>(got.value);
      nextToRead_ = 1 - nextToRead_;
    }
    changed_.notify_all();
    if (last) return;  // an error or the end: nothing more to read
  }
}

ChunkReader::Chunk ChunkReader::Next() {
  std::unique_lock lock(mutex_);
  if (consumerSlot_ >= 0) {
    slots_[consumerSlot_].full = false;  // hand the previous chunk's slot back
    consumerSlot_ = -1;
    changed_.notify_all();
  }
  changed_.wait(lock, [&] { return slots_[nextToTake_].full; });
  consumerSlot_ = nextToTake_;
  nextToTake_ = 1 - nextToTake_;
  const Slot& s = slots_[consumerSlot_];
  return {s.bytes.data(), s.size, s.error};
}

}  // namespace lan
