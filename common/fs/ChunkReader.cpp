#include "common/fs/ChunkReader.h"

#include <algorithm>
#include <chrono>

namespace lan {

ChunkReader::ChunkReader(File& file, int64_t position, int64_t limit, size_t chunkSize, size_t readAtLeast)
    : state_(std::make_shared<State>()) {
  state_->file = &file;
  state_->position = position;
  state_->limit = limit;
  state_->chunkSize = std::max<size_t>(chunkSize, 1);
  // Whole chunks per read: a chunk cut at a read's end would look like the file's end.
  const size_t chunks = std::max<size_t>((readAtLeast + state_->chunkSize - 1) / state_->chunkSize, 1);
  state_->requestSize = chunks > SIZE_MAX / state_->chunkSize ? state_->chunkSize : chunks * state_->chunkSize;
  // No read asks for more than is left before the limit: a small file gets small slots (zeroed
  // and freed once per file, 2 × the request size would cost more than copying it).
  const auto most = static_cast<int64_t>(std::min<size_t>(state_->requestSize, INT64_MAX));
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
          std::clamp<int64_t>(s.limit - s.position, 0, static_cast<int64_t>(slot->bytes.size())));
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

bool ChunkReader::PieceLeft() const {
  const State& s = *state_;
  if (s.consumerSlot < 0) return false;
  const Slot& slot = s.slots[s.consumerSlot];
  return s.handedOut < slot.size || (slot.error != 0 && !s.errorHandedOut);
}

ChunkReader::Chunk ChunkReader::Piece() {
  State& s = *state_;
  const Slot& slot = s.slots[s.consumerSlot];
  const size_t size = std::min(s.chunkSize, slot.size - s.handedOut);
  const unsigned char* data = slot.bytes.data() + s.handedOut;
  s.handedOut += size;
  // A whole chunk was read whole; a failed read's error comes with the piece after its last
  // whole chunk (empty when it failed at a chunk's start).
  if (size == s.chunkSize) return {data, size, 0};
  s.errorHandedOut = true;
  return {data, size, slot.error};
}

void ChunkReader::HandBack() {
  State& s = *state_;
  if (s.consumerSlot >= 0) {
    s.slots[s.consumerSlot].full = false;  // hand the previous read's slot back
    s.consumerSlot = -1;
    s.changed.notify_all();
  }
}

ChunkReader::Chunk ChunkReader::Take() {
  State& s = *state_;
  // The reading ended before: nothing more (an empty chunk, at a place that is never null).
  if (!s.slots[s.nextToTake].full) return {s.slots[s.nextToTake].bytes.data(), 0, 0};
  s.consumerSlot = s.nextToTake;
  s.nextToTake = 1 - s.nextToTake;
  s.handedOut = 0;
  s.errorHandedOut = false;
  return Piece();
}

ChunkReader::Chunk ChunkReader::Next() {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (PieceLeft()) return Piece();
  HandBack();
  s.changed.wait(lock, [&] { return s.slots[s.nextToTake].full || s.ended; });
  return Take();
}

ChunkReader::Chunk ChunkReader::Next(const std::function<bool()>& stopRequested) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (PieceLeft()) return Piece();
  HandBack();
  while (!(s.slots[s.nextToTake].full || s.ended)) {
    if (stopRequested && stopRequested()) return {.stopped = true};
    s.changed.wait_for(lock, std::chrono::milliseconds(100));
  }
  return Take();
}

}  // namespace lan
