// The vote over the readings of one block: the best version wins once it leads the runner-up
// by half the number of versions plus one; among equal votes the later version counts as the
// better; sixteen versions take the best at once.

#include <gtest/gtest.h>

#include <vector>

#include "fetchwise/engine/ChunkChecker.h"

namespace lan::test {
namespace {

using fetchwise::BlockVersions;
using fetchwise::ChunkChecker;

TEST(ChunkCheckerVote, DecidesOnceTheLeadIsHalfTheVersionsPlusOne) {
  struct Case {
    std::vector<int> votes;  // one per version, in the order they were recorded
    int decided;             // -1: undecided, read again
  };
  const Case cases[] = {
      {{1}, 0},                 // one reading: decided at once
      {{1, 1}, -1},             // the first reading against one different re-read
      {{2, 1}, -1},             // 2 versions: a lead of 1 is not enough
      {{3, 1}, 0},              // ... a lead of 2 is
      {{1, 3}, 1},              // the later version can win
      {{2, 2}, -1},             // equal: undecided
      {{3, 1, 1}, 0},           // 3 versions: a lead of 2
      {{1, 3, 2}, -1},
      {{3, 1, 1, 1}, -1},       // 4 versions: a lead of 2 is not enough
      {{4, 1, 1, 1}, 0},        // ... 3 is
      {{1, 1, 5, 2}, 2},
      {{1, 1, 4, 2}, -1},
      {{5, 1, 1, 1, 2}, 0},     // 5 versions: 3 as well
      {{1, 4, 1, 1, 1, 1}, -1}, // 6 versions: 4
      {{1, 6, 1, 1, 1, 2}, 1},
      {std::vector<int>(15, 1), -1},
      {{9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0},   // 15 versions: 8
      {{8, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, -1},
      {std::vector<int>(16, 1), 15},                          // 16: the best, the later among equals
      {{1, 1, 3, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1}, 9},  // 16: ties go to the later version
      {{1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 5},  // 16: a lead of 1 is enough
  };
  for (const Case& c : cases) {
    BlockVersions block;
    block.versionCount = static_cast<int>(c.votes.size());
    for (size_t v = 0; v < c.votes.size(); ++v) block.votes[v] = c.votes[v];
    EXPECT_EQ(ChunkChecker::Decide(block), c.decided) << ::testing::PrintToString(c.votes);
  }
}

}  // namespace
}  // namespace lan::test
