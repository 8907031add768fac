#include "fetchwise/engine/ChunkChecker.h"

#include <cstdio>
#include <cstring>

namespace lan::fetchwise {

namespace {
constexpr size_t kMargin = 1024;
}

ChunkChecker::ChunkChecker(uint32_t bufferSize, const std::atomic<bool>& running)
    : running_(running), table_(bufferSize / kCheckBlock + 1), scratch_(kCheckBlock + 2 * kMargin),
      bulk_(bufferSize + 2 * kMargin) {}

bool ChunkChecker::ReadWidened(File& source, int64_t fileSize, int64_t start, size_t length,
                               std::vector<unsigned char>& scratch) {
  // Random margins: the region is never asked for with the same boundaries twice, so no cache
  // on the way can hand back the same answer.
  int64_t lead = static_cast<int64_t>(random_() % kMargin) + 1;
  if (start - lead <= 0) lead = 0;
  int64_t tail = static_cast<int64_t>(random_() % kMargin) + 1;
  if (start + static_cast<int64_t>(length) + tail > fileSize) tail = 0;

  if (scratch.size() < length + 2 * kMargin) scratch.resize(length + 2 * kMargin);
  unsigned char* into = scratch.data() + kMargin - lead;
  const size_t want = static_cast<size_t>(lead) + length + static_cast<size_t>(tail);
  if (source.Seek(start - lead) != 0) return false;
  FsResult<size_t> got = ReadFully(source, into, want);
  return got.ok() && got.value >= static_cast<size_t>(lead) + length;
}

void ChunkChecker::Record(const unsigned char* reading, size_t blockLength, BlockVersions& block,
                          Phase phase, int& errors) {
  for (int v = 0; v < block.versionCount; ++v) {
    if (std::memcmp(reading, block.versions[v], blockLength) == 0) {
      ++block.votes[v];
      return;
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

  // The cycles re-read the whole chunk at once, widened at its edges: one request per cycle
  // instead of one per block keeps a check near the cost of one more read over a network.
  for (uint32_t cycle = 1; cycle <= cycles; ++cycle) {
    if (!running_) return finish(Outcome::Aborted);
    if (!ReadWidened(source, fileSize, start, length, bulk_)) return finish(Outcome::ReadFailed);
    for (size_t k = 0; k < blocks; ++k) {
      if (!running_) return finish(Outcome::Aborted);
      Record(bulk_.data() + kMargin + k * kCheckBlock, blockLength(k), table_[k], Phase::Cycles,
             errors);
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
      // A disputed block is asked for on its own, with its own margins.
      if (!ReadWidened(source, fileSize, blockStart(k), blockLength(k), scratch_)) {
        return finish(Outcome::ReadFailed);
      }
      Record(scratch_.data() + kMargin, blockLength(k), b, Phase::Deciding, errors);
      rereadAny = true;
    }
  }
  return finish(outcome);
}

}  // namespace lan::fetchwise
