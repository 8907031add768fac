#pragma once
// The results of a search: the pool their records live in, and an index of them kept in the
// current sort order while the search fills it.
//
// Writers (a merge of a finished host, a header-click sort, clearing) take the exclusive lock;
// readers (the view's cells, export, find) take the shared lock through Read(). A merge holds
// the exclusive lock only to put its finished index in place. The generation
// changes with every ClearResults(), so a reader can tell a stale row from a live one.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "common/text/Collator.h"
#include "lanorama/engine/FoundFile.h"

namespace lan::lanorama {

// Modified: the record's time, then the file name (the optional Modified column).
enum class Order { FullPath, FileName, LastFolder, Size, ShareName, Comment, Modified };

// The order a column id sorts by; nothing for columns that do not sort.
std::optional<Order> OrderForColumn(int columnId);

class ResultStore {
 public:
  ResultStore();

  RecordPool& pool() { return pool_; }

  // Empties the store: no results, a fresh pool, a fresh index.
  void ClearResults();
  // Puts one record at its place in the current order.
  void InsertSorted(FoundFile* record);
  // Puts a batch of records (a finished host) at their places under one exclusive lock.
  void MergeSorted(std::vector<FoundFile*> batch);
  // A header click on column `columnId`: the same order again reverses the direction, another
  // order sorts ascending. Returns false for a column that does not sort.
  bool SortByColumn(int columnId);
  // The order the view sets when it rebuilds its columns.
  void SetOrder(Order order);
  // Sorts by `order` in `direction` (+1 ascending, -1 descending), whatever the current order.
  void SortBy(Order order, int direction);

  Order currentOrder() const { return order_; }
  int direction() const { return direction_; }
  size_t resultCount() const { return count_.load(); }
  uint64_t generation() const { return generation_.load(); }

  // Calls `reader` with the index under the shared lock.
  void Read(const std::function<void(const std::vector<FoundFile*>&)>& reader) const;

  // -1, 0 or +1 in the current order and direction.
  int Compare(const FoundFile& a, const FoundFile& b) const;

 private:
  int CompareIn(Order order, const FoundFile& a, const FoundFile& b) const;
  std::string SortKey(Order order, const FoundFile& record) const;
  void SortIndex(std::vector<FoundFile*>& records, Order order, int direction) const;
  std::vector<FoundFile*> MergedIndex(const std::vector<FoundFile*>& index, const std::vector<FoundFile*>& batch,
                                      Order order, int direction) const;

  RecordPool pool_;
  mutable std::shared_mutex mutex_;
  std::vector<FoundFile*> index_;
  std::atomic<size_t> count_{0};
  std::atomic<uint64_t> generation_{0};
  uint64_t version_ = 0;  // changes with every change of the index (under the exclusive lock)
  Order order_ = Order::FullPath;
  int direction_ = 1;
  Collator noCase_;
  Collator noCaseNoSymbols_;
};

}  // namespace lan::lanorama
