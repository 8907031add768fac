#include "common/fs/ChunkReader.h"

#include <algorithm>
#include <chrono>

namespace lan {

ChunkReader::ChunkReader(File& file, int64_t position, int64_t limit, size_t chunkSize)
    : state_(std::make_shared<State>()) {
  state_->file = &file;
  state_->position = position;
  state_->limit = limit;
  state_->chunkSize = chunkSize;
  // No read asks for more than is left before the limit: a small file gets small slots (zeroed
  // and freed once per file, 2 × the chunk size would cost more than copying it).
  const int64_t most = std::max<int64_t>(static_cast<int64_t>(chunkSize), 1);
  const auto slotSize = static_cast<size_t>(std::clamp<int64_t>(limit - position, 1, most));
  for (Slot& s : state_->slots) s.bytes.resize(slotSize);
  thread_ = std::thread([state = state_] { ReadLoop(state); });
}

ChunkReader::~ChunkReader() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
  }
  state_->changed.notify_all();
  // A reader left behind finishes its read on its own and frees what it holds.
  if (abandoned_) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void ChunkReader::Abandon(std::unique_ptr<File> file) {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
    state_->owned = std::move(file);
  }
  state_->changed.notify_all();
  abandoned_ = true;
}

void ChunkReader::ReadLoop(const std::shared_ptr<State>& state) {
  State& s = *state;
  for (;;) {
    Slot* slot;
    size_t want;
    {
      std::unique_lock lock(s.mutex);
      // Wait for a slot that is neither full nor held by the consumer.
      s.changed.wait(lock, [&] {
        return s.stop || (!s.slots[s.nextToRead].full && s.consumerSlot != s.nextToRead);
      });
      if (s.stop) break;
      slot = &s.slots[s.nextToRead];
      // The length left, never negative: a limit behind the position reads nothing.
      want = static_cast<size_t>(
          std::clamp<int64_t>(s.limit - s.position, 0, static_cast<int64_t>(s.chunkSize)));
    }
    FsResult<size_t> got = ReadFully(*s.file, slot->bytes.data(), want);
    // An error, the end, or a source that ended early (a short or empty read): nothing more.
    const bool last = !got.ok() || got.value < want || want == 0;
    {
      std::lock_guard lock(s.mutex);
      slot->size = got.value;
      slot->error = got.error;
      slot->full = true;
      s.position += static_cast<int64_t>(got.value);
      s.nextToRead = 1 - s.nextToRead;
      if (last) s.ended = true;
    }
    s.changed.notify_all();
    if (last) break;
  }
  std::unique_ptr<File> owned;
  {
    std::lock_guard lock(s.mutex);
    s.ended = true;
    owned = std::move(s.owned);
  }
  s.changed.notify_all();
  if (owned) owned->Close();
}

void ChunkReader::HandBack() {
  State& s = *state_;
  if (s.consumerSlot >= 0) {
    s.slots[s.consumerSlot].full = false;  // hand the previous chunk's slot back
    s.consumerSlot = -1;
    s.changed.notify_all();
  }
}

ChunkReader::Chunk ChunkReader::Take(std::unique_lock<std::mutex>&) {
  State& s = *state_;
  // The reading ended before: nothing more (an empty chunk, at a place that is never null).
  if (!s.slots[s.nextToTake].full) return {s.slots[s.nextToTake].bytes.data(), 0, 0};
  s.consumerSlot = s.nextToTake;
  s.nextToTake = 1 - s.nextToTake;
  const Slot& slot = s.slots[s.consumerSlot];
  return {slot.bytes.data(), slot.size, slot.error};
}

ChunkReader::Chunk ChunkReader::Next() {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  HandBack();
  s.changed.wait(lock, [&] { return s.slots[s.nextToTake].full || s.ended; });
  return Take(lock);
}

ChunkReader::Chunk ChunkReader::Next(const std::function<bool()>& stopRequested) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  HandBack();
  while (!(s.slots[s.nextToTake].full || s.ended)) {
    if (stopRequested && stopRequested()) return {.stopped = true};
    s.changed.wait_for(lock, std::chrono::milliseconds(100));
  }
  return Take(lock);
}

}  // namespace lan
