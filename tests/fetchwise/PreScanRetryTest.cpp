// The pre-scan asks a folder whose listing breaks again: a try is used up only by a listing that
// got further than any before it, and the reconnect limit bounds the asking.

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tests/fetchwise/CopyFixture.h"

namespace lan::test {
namespace {

std::vector<std::string> TryLines(const std::vector<std::string>& statuses) {
  std::vector<std::string> tries;
  for (const std::string& s : statuses) {
    if (s.rfind("try limit : ", 0) == 0) tries.push_back(s);
  }
  return tries;
}

// "try limit : %d, errno = %d, left % d sec" without its seconds, which follow the pauses.
std::vector<std::string> TriesAndErrors(const std::vector<std::string>& lines) {
  std::vector<std::string> heads;
  for (const std::string& line : lines) heads.push_back(line.substr(0, line.find(", left ")));
  return heads;
}

std::vector<int> SecondsLeft(const std::vector<std::string>& lines) {
  std::vector<int> left;
  for (const std::string& line : lines) {
    int seconds = -100;
    std::sscanf(line.c_str() + line.find(", left "), ", left %d sec", &seconds);
    left.push_back(seconds);
  }
  return left;
}

bool Copied(const std::string& path) { return std::filesystem::exists(path); }

class PreScanRetry : public CopyFixture {
 protected:
  PreScanRetry() {
    for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"}) WriteLocalFile(src + "/films/" + name, name);
    job.reconnectLimit = 10;
  }
  std::string films = src + "/films";
};

TEST_F(PreScanRetry, AListingThatBreaksOnceIsListedWholeAtTheNextTry) {
  faulty.FailListingAfter(films, 1);
  host.onMessage = [&](const std::string& text) {
    if (text.rfind("try limit", 0) == 0) faulty.ClearFaults();
  };
  EXPECT_EQ(Run({films}), 0);
  EXPECT_EQ(TryLines(host.statuses), std::vector<std::string>{"try limit : 2, errno = 5, left  10 sec"});
  for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"}) EXPECT_TRUE(Copied(dest + "/films/" + name)) << name;
  EXPECT_EQ(host.lines.back(), "succesfully copyed");
}

// Each try gets one entry further than the last: three of them, and the scan gives up with
// what the last one listed.
TEST_F(PreScanRetry, ThreeListingsThatGetFurtherEachTimeUseUpTheTries) {
  int entries = 1;
  faulty.FailListingAfter(films, entries, EIO);
  host.onMessage = [&](const std::string& text) {
    if (text.rfind("try limit", 0) != 0) return;
    faulty.ClearFaults();
    faulty.FailListingAfter(films, ++entries, EIO);
  };
  EXPECT_NE(Run({films}) & fetchwise::RESULT_SCAN_INCOMPLETE, 0);
  const std::vector<std::string> tries = TryLines(host.statuses);
  EXPECT_EQ(TriesAndErrors(tries), (std::vector<std::string>{"try limit : 2, errno = 5", "try limit : 1, errno = 5",
                                                              "try limit : 0, errno = 5"}));
  ASSERT_EQ(tries.size(), 3u);
  EXPECT_EQ(tries[0], "try limit : 2, errno = 5, left  10 sec");
  const std::vector<int> left = SecondsLeft(tries);
  EXPECT_TRUE(left[0] >= left[1] && left[1] >= left[2] && left[2] > 0) << tries[1] << " / " << tries[2];
  EXPECT_EQ(entries, 4) << "no fourth try";
  int copied = 0;
  for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"}) copied += Copied(dest + "/films/" + name) ? 1 : 0;
  EXPECT_EQ(copied, 3) << "the third listing's three files";
  EXPECT_NE(std::find(host.lines.begin(), host.lines.end(), "errors while scanning folders, some files may be missed"),
            host.lines.end());
}

// A listing that breaks at the same place every time uses up no try: it is asked again until the
// reconnect limit has passed.
TEST_F(PreScanRetry, AListingThatBreaksAtTheSamePlaceIsAskedUntilTheLimit) {
  faulty.FailListingAfter(films, 2, ECONNRESET);
  const int64_t start = clock.MonotonicMs();
  EXPECT_NE(Run({films}) & fetchwise::RESULT_SCAN_INCOMPLETE, 0);
  const std::vector<std::string> tries = TryLines(host.statuses);
  ASSERT_GE(tries.size(), 3u);
  EXPECT_EQ(tries.front(), "try limit : 2, errno = " + std::to_string(ECONNRESET) + ", left  10 sec");
  for (const std::string& line : TriesAndErrors(tries)) {
    EXPECT_EQ(line, "try limit : 2, errno = " + std::to_string(ECONNRESET));
  }
  const std::vector<int> left = SecondsLeft(tries);
  EXPECT_TRUE(std::is_sorted(left.rbegin(), left.rend())) << "the time left never grows";
  EXPECT_LE(left.back(), 0) << tries.back();
  EXPECT_GE(clock.MonotonicMs() - start, 10'000) << "gave up before the reconnect limit";
  EXPECT_LT(clock.MonotonicMs() - start, 20'000) << "went on past the reconnect limit";
}

}  // namespace
}  // namespace lan::test
