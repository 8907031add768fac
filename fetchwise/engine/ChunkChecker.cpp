#include "fetchwise/engine/ChunkChecker.h"

#include <cstdio>
#include <cstring>

namespace lan::fetchwise {

namespace {
constexpr size_t kMargin = 1024;
}

ChunkChecker::ChunkChecker(uint32_t bufferSize, const std::atomic<bool>& running)
    : running_(running), table_(bufferSize / kCheckBlock + 1), scratch_(3 * kCheckBlock) {}

bool ChunkChecker::Reread(File& source, int64_t fileSize, int64_t blockStart, size_t blockLength,
                          BlockVersions& block, Phase phase, int& errors) {
  // Widen the read by random margins, so that the block is never read with the same
  // boundaries twice and no cache of the path in between can hand back the same answer.
  int64_t lead = static_cast<int64_t>(random_() % kMargin) + 1;
  if (blockStart - lead <= 0) lead = 0;
  int64_t tail = static_cast<int64_t>(random_() % kMargin) + 1;
  if (blockStart + static_cast<int64_t>(blockLength) + tail > fileSize) tail = 0;

  unsigned char* into = scratch_.data() + kCheckBlock - lead;
  const size_t want = static_cast<size_t>(lead) + blockLength + static_cast<size_t>(tail);
  if (source.Seek(blockStart - lead) != 0) return false;
  FsResult<size_t> got = ReadFully(source, into, want);
  if (!got.ok() || got.value < static_cast<size_t>(lead) + blockLength) return false;

  const unsigned char* reading = scratch_.data() + kCheckBlock;
  for (int v = 0; v < block.versionCount; ++v) {
    if (std::memcmp(reading, block.versions[v], blockLength) == 0) {
      ++block.votes[v];
      return true;
    }
  }
  ++errors;
  // A block keeps at most 16 readings: a later, different one still counts as an error but
  // is not recorded (the deciding phase takes the best of the 16 at once).
  if (block.versionCount < kMaxVersions) {
    auto copy = std::make_unique<unsigned char[]>(kCheckBlock);
    std::memcpy(copy.get(), reading, blockLength);
    block.versions[block.versionCount] = copy.get();
    block.votes[block.versionCount] = 1;
    ++block.versionCount;
    block.copies.push_back(std::move(copy));
  }
  if (status) {
    char line[64];
    std::snprintf(line, sizeof line, phase == Phase::Cycles ? "errors : %d" : "new errors : %d",
                  errors);
    status(line);
  }
  return true;
}

int ChunkChecker::Decide(const BlockVersions& block) {
  if (block.versionCount == 1) return 0;
  // The best and the runner-up; among equal votes the later version wins.
  int best = 0;
  for (int v = 1; v < block.versionCount; ++v) {
    if (block.votes[v] >= block.votes[best]) best = v;
  }
  int runnerUp = -1;
  for (int v = 0; v < block.versionCount; ++v) {
    if (v == best) continue;
    if (runnerUp < 0 || block.votes[v] >= block.votes[runnerUp]) runnerUp = v;
  }
  if (block.votes[best] - block.votes[runnerUp] >= block.versionCount / 2 + 1) return best;
  if (block.versionCount >= kMaxVersions) return best;
  return -1;
}

ChunkChecker::Outcome ChunkChecker::Check(File& source, int64_t fileSize, int64_t start,
                                          unsigned char* buffer, size_t length, uint32_t cycles,
                                          int& errors) {
  const size_t blocks = (length + kCheckBlock - 1) / kCheckBlock;
  if (table_.size() < blocks) table_.resize(blocks);
  for (size_t k = 0; k < blocks; ++k) {
    BlockVersions& b = table_[k];
    b.versionCount = 1;
    b.decided = -1;
    b.versions[0] = buffer + k * kCheckBlock;
    b.votes.fill(0);
    b.votes[0] = 1;
    b.copies.clear();
  }
  auto blockLength = [&](size_t k) {
    return k + 1 < blocks ? kCheckBlock : length - k * kCheckBlock;
  };
  auto blockStart = [&](size_t k) { return start + static_cast<int64_t>(k * kCheckBlock); };

  Outcome outcome = Outcome::Repaired;
  auto finish = [&](Outcome o) {
    source.Seek(start + static_cast<int64_t>(length));
    if (o == Outcome::Repaired) {
      for (size_t k = 0; k < blocks; ++k) {
        const BlockVersions& b = table_[k];
        if (b.decided > 0) std::memcpy(buffer + k * kCheckBlock, b.versions[b.decided], blockLength(k));
      }
    }
    for (size_t k = 0; k < blocks; ++k) table_[k].copies.clear();
    return o;
  };

  for (uint32_t cycle = 1; cycle <= cycles; ++cycle) {
    if (!running_) return finish(Outcome::Aborted);
    for (size_t k = 0; k < blocks; ++k) {
      if (!running_) return finish(Outcome::Aborted);
      if (!Reread(source, fileSize, blockStart(k), blockLength(k), table_[k], Phase::Cycles, errors)) {
        return finish(Outcome::ReadFailed);
      }
    }
  }

  bool rereadAny = true;
  while (rereadAny) {
    if (!running_) return finish(Outcome::Aborted);
    rereadAny = false;
    for (size_t k = 0; k < blocks; ++k) {
      if (!running_) return finish(Outcome::Aborted);
      BlockVersions& b = table_[k];
      if (b.decided >= 0) continue;
      b.decided = Decide(b);
      if (b.decided >= 0) continue;
      if (!Reread(source, fileSize, blockStart(k), blockLength(k), b, Phase::Deciding, errors)) {
        return finish(Outcome::ReadFailed);
      }
      rereadAny = true;
    }
  }
  return finish(outcome);
}

}  // namespace lan::fetchwise
