#include <gtest/gtest.h>

#include <mutex>

#include "common/fs/LocalFileSystem.h"
#include "common/net/FolderNetwork.h"
#include "lanorama/engine/CLanoramaDoc.h"
#include "lanorama/engine/Columns.h"
#include "tests/support/TempDir.h"

namespace lan::lanorama {
namespace {

using test::TempDir;

class RecordingObserver final : public SearchObserver {
 public:
  void SetStatusText(const std::string& text) override {
    std::lock_guard lock(mutex);
    if (statuses.empty() || statuses.back() != text) statuses.push_back(text);
  }
  void StartRefresh() override { ++refreshes; }
  void StopRefresh() override { ++stops; }
  void ShowError(const std::string& text, const std::string& caption) override {
    std::lock_guard lock(mutex);
    errors.push_back(caption + ": " + text);
  }
  std::mutex mutex;
  std::vector<std::string> statuses;
  std::vector<std::string> errors;
  std::atomic<int> refreshes{0}, stops{0};
};

// A FolderNetwork in which some hosts let nobody in.
class PartlyClosedNetwork final : public NetworkBrowser {
 public:
  PartlyClosedNetwork(FolderNetwork& inner, std::string closed) : inner_(inner), closed_(std::move(closed)) {}
  bool EnumerateHosts(std::vector<HostInfo>& hosts) override { return inner_.EnumerateHosts(hosts); }
  std::optional<ShareListing> ListShares(const HostInfo& host) override {
    if (host.name == closed_) return std::nullopt;
    return inner_.ListShares(host);
  }

 private:
  FolderNetwork& inner_;
  std::string closed_;
};

void MakeFile(const std::string& path, off_t size) {
  test::WriteLocalFile(path, "");
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

class CoordinatorTest : public ::testing::Test {
 protected:
  void Host(const std::string& host, const std::string& share, int films, const std::string& comment = "") {
    LocalFileSystem::Instance().CreateFolder(root / host);
    LocalFileSystem::Instance().CreateFolder(root / host + "/" + share);
    if (!comment.empty()) test::WriteLocalFile(root / host + "/" + share + ".comment", comment + "\n");
    for (int i = 0; i < films; ++i) MakeFile(root / host + "/" + share + "/f" + std::to_string(i) + ".avi", 150'000'000);
    MakeFile(root / host + "/" + share + "/small.avi", 10);
  }

  std::vector<std::string> Search(NetworkBrowser& network, const std::string& scheme) {
    CLanoramaDoc doc(network, observer);
    doc.SelectScheme(*FindSchemeSlot(doc.schemes(), scheme));
    const auto columns = doc.RebuildColumns();
    EXPECT_TRUE(doc.StartSearch());
    doc.WaitForSearch();
    EXPECT_FALSE(doc.searching());
    std::vector<std::string> rows;
    doc.store().Read([&](const std::vector<FoundFile*>& index) {
      for (const FoundFile* r : index) {
        std::string row;
        for (int c : columns) row += CellText(*r, c) + "|";
        rows.push_back(row);
      }
    });
    return rows;
  }

  TempDir root;
  RecordingObserver observer;
};

TEST_F(CoordinatorTest, ManyHostsMergeIntoOneSortedList) {
  Host("PC1", "Films", 3);
  Host("PC2", "Video", 2);
  Host("PC3", "Install", 4);  // not a film share
  FolderNetwork network(root.path());
  auto rows = Search(network, "Film");
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "f0|Films|150000000|\\\\PC1\\Films\\f0.avi|", "f0|Video|150000000|\\\\PC2\\Video\\f0.avi|",
                      "f1|Films|150000000|\\\\PC1\\Films\\f1.avi|", "f1|Video|150000000|\\\\PC2\\Video\\f1.avi|",
                      "f2|Films|150000000|\\\\PC1\\Films\\f2.avi|"}));
  ASSERT_GE(observer.statuses.size(), 5u);
  EXPECT_EQ(observer.statuses[0], "Removing files from list. Please, wait...");
  EXPECT_EQ(observer.statuses[1], "Retriving hosts' names. Please, wait...");
  EXPECT_EQ(observer.statuses[2], "Searching ...");
  // The first host may already have finished when the first progress text is shown.
  EXPECT_TRUE(observer.statuses[3] == "Searching... 0 files found. Time since start is 0 sec. Remaining 3 of 3 hosts " ||
              observer.statuses[3] == "Searching... 0 files found. Time since start is 0 sec. Remaining 2 of 3 hosts ")
      << observer.statuses[3];
  EXPECT_EQ(observer.statuses.back().rfind("Search complete. 5 files found in 0 sec. Last refresh time is ", 0), 0u)
      << observer.statuses.back();
  EXPECT_EQ(observer.refreshes, 1);
  EXPECT_EQ(observer.stops, 1);
  EXPECT_TRUE(observer.errors.empty());
}

TEST_F(CoordinatorTest, OneHostSharesWithComments) {
  Host("PC1", "Library", 0, "Books and docs");
  Host("PC1", "Docs", 0);
  Host("PC1", "Films", 0);
  FolderNetwork network(root.path());
  EXPECT_EQ(Search(network, "Book Sharing"),
            (std::vector<std::string>{"Docs|PC1||", "Library|PC1|Books and docs|"}));
  EXPECT_EQ(Search(network, "All Sharing").size(), 3u);
}

TEST_F(CoordinatorTest, NoComputers) {
  FolderNetwork network(root.path());
  EXPECT_TRUE(Search(network, "Film").empty());
  EXPECT_EQ(observer.statuses.back(), "No computers found... Sorry. Press F5 to try again.");
  EXPECT_EQ(observer.stops, 1);
}

TEST_F(CoordinatorTest, AHostThatLetsNobodyInContributesNothingSilently) {
  Host("PC1", "Films", 2);
  Host("PC2", "Films", 2);
  FolderNetwork folders(root.path());
  PartlyClosedNetwork network(folders, "PC2");
  EXPECT_EQ(Search(network, "Film").size(), 2u);
  EXPECT_TRUE(observer.errors.empty());
  EXPECT_EQ(observer.statuses.back().rfind("Search complete. 2 files found", 0), 0u);
}

TEST_F(CoordinatorTest, ClosingDuringASearchWaitsForEveryThread) {
  for (int h = 0; h < 20; ++h) Host("PC" + std::to_string(h), "Films", 20);
  FolderNetwork network(root.path());
  {
    CLanoramaDoc doc(network, observer);
    doc.SelectScheme(1);
    doc.RebuildColumns();
    EXPECT_TRUE(doc.StartSearch());
    EXPECT_FALSE(doc.StartSearch()) << "one search at a time";
    EXPECT_TRUE(doc.searching());
  }  // destroyed at once: no thread may outlive it
  SUCCEED();
}

}  // namespace
}  // namespace lan::lanorama
