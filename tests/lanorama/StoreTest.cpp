#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lanorama/engine/Columns.h"
#include "lanorama/engine/ResultStore.h"
#include "lanorama/engine/Scheme.h"

namespace lan::lanorama {
namespace {

std::vector<std::string> Paths(ResultStore& store) {
  std::vector<std::string> out;
  store.Read([&](const std::vector<FoundFile*>& index) {
    for (const FoundFile* r : index) out.push_back(r->path());
  });
  return out;
}

TEST(RecordPool, ARecordThatDoesNotFitStartsANewBlock) {
  RecordPool pool;
  pool.Clear();
  auto* first = static_cast<unsigned char*>(pool.Allocate(524'200));
  auto* next = static_cast<unsigned char*>(pool.Allocate(100));
  EXPECT_EQ(pool.BlockCount(), 2u);
  EXPECT_NE(next, first + 524'200) << "the last 88 bytes of the first block stay empty";
  auto* after = static_cast<unsigned char*>(pool.Allocate(10));
  EXPECT_EQ(after, next + 100) << "records are packed without alignment";
  pool.Allocate(2 * RecordPool::kBlockSize);  // larger than a block: a block of its own
  EXPECT_EQ(pool.BlockCount(), 3u);
}

TEST(FoundFile, RecordsArePackedWithTheirTexts) {
  RecordPool pool;
  FoundFile* f = MakeFileRecord(pool, "\\\\PC\\Films\\huge.avi", 5'000'000'000, 42);
  // The head's fields are packed: compare copies, never references to them.
  EXPECT_EQ(uint64_t{f->size}, 5'000'000'000u);
  EXPECT_EQ(int16_t{f->icon}, -1);
  EXPECT_STREQ(f->comment(), f->path()) << "a file record's comment is its path";
  FoundFile* s = MakeShareRecord(pool, "\\\\PC\\Films", "Movies");
  EXPECT_EQ(uint16_t{s->commentOffset}, 11);
  EXPECT_STREQ(s->comment(), "Movies");
  EXPECT_EQ(uint64_t{s->size}, 0u);
  EXPECT_EQ(uint64_t{s->modified}, 0u);
  EXPECT_EQ(reinterpret_cast<char*>(s) - reinterpret_cast<char*>(f), 21 + 20) << "21-byte head, no gap";
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { store.ClearResults(); }
  FoundFile* File(const std::string& path, uint64_t size = 0) {
    return MakeFileRecord(store.pool(), path, size, 0);
  }
  ResultStore store;
};

TEST_F(StoreTest, EachOrderWithTiesAndDirection) {
  store.SetOrder(Order::FileName);
  for (auto [p, s] : std::vector<std::pair<std::string, uint64_t>>{
           {"\\\\H\\s\\b\\Zeta.avi", 5}, {"\\\\H\\s\\a\\_Matrix.avi", 7}, {"\\\\H\\s\\c\\alpha.avi", 7},
           {"\\\\H\\s\\b\\Matrix.avi", 9}, {"\\\\H\\s\\huge.avi", 5'000'000'000}}) {
    store.InsertSorted(File(p, s));
  }
  // File names: symbols and case do not count; _Matrix and Matrix are equal.
  auto byName = Paths(store);
  EXPECT_EQ(byName.front(), "\\\\H\\s\\c\\alpha.avi");
  EXPECT_EQ(byName.back(), "\\\\H\\s\\b\\Zeta.avi");

  ASSERT_TRUE(store.SortByColumn(COL_SIZE));
  EXPECT_EQ(Paths(store), (std::vector<std::string>{"\\\\H\\s\\b\\Zeta.avi", "\\\\H\\s\\c\\alpha.avi",
                                                    "\\\\H\\s\\a\\_Matrix.avi", "\\\\H\\s\\b\\Matrix.avi",
                                                    "\\\\H\\s\\huge.avi"}))
      << "equal sizes by file name; 5 GB sorts as 5 GB";
  ASSERT_TRUE(store.SortByColumn(COL_SIZE));  // the same column again reverses
  EXPECT_EQ(store.direction(), -1);
  EXPECT_EQ(Paths(store).front(), "\\\\H\\s\\huge.avi");
  EXPECT_EQ(Paths(store)[3], "\\\\H\\s\\c\\alpha.avi") << "ties reverse with the direction";

  ASSERT_TRUE(store.SortByColumn(COL_LAST_FOLDER));  // another column sorts ascending
  EXPECT_EQ(store.direction(), 1);
  EXPECT_EQ(Paths(store), (std::vector<std::string>{"\\\\H\\s\\a\\_Matrix.avi", "\\\\H\\s\\b\\Matrix.avi",
                                                    "\\\\H\\s\\b\\Zeta.avi", "\\\\H\\s\\c\\alpha.avi",
                                                    "\\\\H\\s\\huge.avi"}))
      << "a file in a share's root goes by the share's name";
  EXPECT_FALSE(store.SortByColumn(COL_DATE));

  FoundFile* a = File("\\\\H\\s\\_Matrix.avi");
  FoundFile* b = File("\\\\H\\s\\Matrix.avi");
  store.SetOrder(Order::FileName);
  EXPECT_EQ(store.Compare(*a, *b), 0);
  store.SetOrder(Order::FullPath);
  EXPECT_NE(store.Compare(*a, *b), 0);
}

TEST_F(StoreTest, ShareAndCommentOrders) {
  store.SetOrder(Order::ShareName);
  store.InsertSorted(MakeShareRecord(store.pool(), "\\\\B\\music", "z"));
  store.InsertSorted(MakeShareRecord(store.pool(), "\\\\A\\Films", "y"));
  store.InsertSorted(MakeShareRecord(store.pool(), "\\\\C\\books", "x"));
  EXPECT_EQ(Paths(store), (std::vector<std::string>{"\\\\C\\books", "\\\\A\\Films", "\\\\B\\music"}));
  store.SortByColumn(COL_COMMENT);
  EXPECT_EQ(Paths(store).front(), "\\\\C\\books");
  store.SortByColumn(COL_HOST_NAME);
  EXPECT_EQ(Paths(store).front(), "\\\\A\\Films");
}

TEST_F(StoreTest, GrowsPastTheOldIndexAndMergesBatchesInOrder) {
  store.SetOrder(Order::FullPath);
  std::vector<FoundFile*> batch;
  for (int i = 0; i < 140'000; ++i) {
    char p[64];
    std::snprintf(p, sizeof p, "\\\\H\\s\\f%07d.avi", (i * 7919) % 140'000);
    batch.push_back(File(p));
  }
  store.MergeSorted(batch);
  EXPECT_EQ(store.resultCount(), 140'000u);
  store.MergeSorted({File("\\\\H\\s\\f0000000x.avi"), File("\\\\H\\s\\a.avi")});
  auto paths = Paths(store);
  ASSERT_EQ(paths.size(), 140'002u);
  EXPECT_EQ(paths[0], "\\\\H\\s\\a.avi");
  EXPECT_EQ(paths[2], "\\\\H\\s\\f0000000x.avi");
  for (size_t i = 1; i < paths.size(); ++i) ASSERT_LE(paths[i - 1], paths[i]) << i;
  EXPECT_GT(store.pool().BlockCount(), 1u);
  store.ClearResults();
  EXPECT_EQ(store.resultCount(), 0u);
  EXPECT_EQ(store.pool().BlockCount(), 1u);
}

TEST_F(StoreTest, SortingWhileBatchesArriveKeepsTheIndexSortedAndComplete) {
  store.SetOrder(Order::FullPath);
  std::atomic<bool> done{false};
  std::thread clicker([&] {
    int column = COL_FULL_NAME;
    while (!done) {  // header clicks, as fast as a hand can make them and then some
      store.SortByColumn(column);
      column = column == COL_FULL_NAME ? COL_SIZE : COL_FULL_NAME;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (int host = 0; host < 50; ++host) {
    std::vector<FoundFile*> batch;
    for (int i = 0; i < 200; ++i) batch.push_back(File("\\\\H" + std::to_string(host) + "\\s\\" + std::to_string(i), i));
    store.MergeSorted(batch);
  }
  done = true;
  clicker.join();
  EXPECT_EQ(store.resultCount(), 10'000u);
  store.Read([&](const std::vector<FoundFile*>& index) {
    for (size_t i = 1; i < index.size(); ++i) ASSERT_LE(store.Compare(*index[i - 1], *index[i]), 0) << i;
  });
}

TEST(Columns, CellTexts) {
  RecordPool pool;
  FoundFile* f = MakeFileRecord(pool, "\\\\PC1\\Films\\Sci-Fi\\ _!The.Matrix.avi", 3'000'000'000, 0);
  EXPECT_EQ(CellText(*f, COL_FILE_NAME), "The.Matrix");
  EXPECT_EQ(CellText(*f, COL_LAST_FOLDER), "Sci-Fi");
  EXPECT_EQ(CellText(*f, COL_SIZE), "3000000000");
  EXPECT_EQ(CellText(*f, COL_FULL_NAME), "\\\\PC1\\Films\\Sci-Fi\\ _!The.Matrix.avi");
  EXPECT_EQ(CellText(*MakeFileRecord(pool, "\\\\PC1\\Films\\noext", 1, 0), COL_FILE_NAME), "");
  EXPECT_EQ(CellText(*MakeFileRecord(pool, "\\\\PC1\\Films\\root.avi", 1, 0), COL_LAST_FOLDER), "Films");
  EXPECT_EQ(CellText(*MakeFileRecord(pool, "\\\\PC1\\Films\\__Фильм.avi", 1, 0), COL_FILE_NAME), "Фильм");
  FoundFile* s = MakeShareRecord(pool, "\\\\PC1\\Films", "Movies");
  EXPECT_EQ(CellText(*s, COL_SHARE_NAME), "Films");
  EXPECT_EQ(CellText(*s, COL_HOST_NAME), "PC1");
  EXPECT_EQ(CellText(*s, COL_COMMENT), "Movies");
  EXPECT_EQ(ColumnSetFor(LIST_SHARES), (std::vector<int>{COL_SHARE_NAME, COL_HOST_NAME, COL_COMMENT}));
  EXPECT_EQ(ColumnByHeader("Last Folder"), COL_LAST_FOLDER);
}

}  // namespace
}  // namespace lan::lanorama
