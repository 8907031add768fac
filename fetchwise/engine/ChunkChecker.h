#pragma once
// Re-reads every 4096-byte block of a chunk until one reading of it clearly outnumbers the
// others, then puts the winning readings into the copy buffer. For networks that deliver the
// same region differently on different reads.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/fs/FileSystem.h"

namespace lan::fetchwise {

constexpr size_t kCheckBlock = 4096;
constexpr int kMaxVersions = 16;

// The distinct readings of one block and their votes. Version 0 is the block's place in the
// copy buffer (the first reading); later versions are copies.
struct BlockVersions {
  int versionCount = 1;
  int decided = -1;
  std::array<const unsigned char*, kMaxVersions> versions{};
  std::array<int, kMaxVersions> votes{};
  std::vector<std::unique_ptr<unsigned char[]>> copies;  // storage of versions 1..15
};

class ChunkChecker {
 public:
  enum class Outcome { Repaired, ReadFailed, Aborted };

  // `bufferSize` is the largest chunk; the table gets a record per block of it.
  ChunkChecker(uint32_t bufferSize, const std::atomic<bool>& running);

  // Seeds the margins' random generator (at the start of each file or part copy).
  void Seed(uint32_t seed) { random_.seed(seed); }

  // Called for each status line ("errors : %d"); `errors` is raised for each new version.
  std::function<void(const std::string&)> status;

  // Checks the chunk of `length` bytes at `start` that sits in `buffer`. On Repaired the buffer
  // holds the decided readings; on every outcome the source stands at start + length.
  Outcome Check(File& source, int64_t fileSize, int64_t start, unsigned char* buffer,
                size_t length, uint32_t cycles, int& errors);

  // The vote over one block's readings: the version it is decided for, or -1 while undecided.
  // Only the version count and the votes are looked at.
  static int Decide(const BlockVersions& block);

 private:
  enum class Phase { Cycles, Deciding };
  // Reads `length` bytes at `start` again, widened by random margins on both sides, into
  // `scratch` at offset kMargin; false when the source failed.
  bool ReadWidened(File& source, int64_t fileSize, int64_t start, size_t length,
                   std::vector<unsigned char>& scratch);
  // Counts a reading of a block: a vote for the version it equals, or a new version.
  void Record(const unsigned char* reading, size_t blockLength, BlockVersions& block, Phase phase,
              int& errors);

  const std::atomic<bool>& running_;
  std::vector<BlockVersions> table_;
  std::vector<unsigned char> scratch_;  // one block and its margins
  std::vector<unsigned char> bulk_;     // a whole chunk and its margins
  std::mt19937 random_;
};

}  // namespace lan::fetchwise
