#include "lanorama/engine/ResultStore.h"

#include <algorithm>
#include <mutex>
#include <string_view>

namespace lan::lanorama {
namespace {

constexpr size_t kInitialIndex = 131072;

std::string_view AfterLastBackslash(std::string_view path) {
  const size_t at = path.rfind('\\');
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

// The folder that holds the file: the text between the last two backslashes.
std::string_view LastFolder(std::string_view path) {
  const size_t last = path.rfind('\\');
  if (last == std::string_view::npos || last == 0) return {};
  const size_t before = path.rfind('\\', last - 1);
  const size_t start = before == std::string_view::npos ? 0 : before + 1;
  return path.substr(start, last - start);
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

std::optional<Order> OrderForColumn(int columnId) {
  switch (columnId) {
    case 0: case 4: case 9: return Order::FullPath;
    case 1: case 3: return Order::FileName;
    case 5: return Order::LastFolder;
    case 7: return Order::Size;
    case 8: return Order::ShareName;
    case 10: return Order::Comment;
    case 11: return Order::Modified;
    default: return std::nullopt;
  }
}

ResultStore::ResultStore()
    : noCase_({.ignoreCase = true, .ignoreSymbols = false}),
      noCaseNoSymbols_({.ignoreCase = true, .ignoreSymbols = true}) {
  index_.reserve(kInitialIndex);
}

void ResultStore::ClearResults() {
  std::unique_lock lock(mutex_);
  count_ = 0;
  ++generation_;
  ++version_;
  pool_.Clear();
  index_.clear();
  index_.shrink_to_fit();
  index_.reserve(kInitialIndex);
}

int ResultStore::CompareIn(Order order, const FoundFile& a, const FoundFile& b) const {
  switch (order) {
    case Order::FullPath: return noCase_.Compare(a.path(), b.path());
    case Order::FileName:
      return noCaseNoSymbols_.Compare(AfterLastBackslash(a.path()), AfterLastBackslash(b.path()));
    case Order::LastFolder: {
      int r = noCase_.Compare(LastFolder(a.path()), LastFolder(b.path()));
      return r != 0 ? r : CompareIn(Order::FileName, a, b);
    }
    case Order::Size:
      if (a.size != b.size) return a.size < b.size ? -1 : 1;
      return CompareIn(Order::FileName, a, b);
    case Order::ShareName: {
      int r = noCase_.Compare(AfterLastBackslash(a.path()), AfterLastBackslash(b.path()));
      return r != 0 ? r : CompareIn(Order::FileName, a, b);
    }
    case Order::Comment: return noCase_.Compare(a.comment(), b.comment());
    case Order::Modified:
      if (a.modified != b.modified) return a.modified < b.modified ? -1 : 1;
      return CompareIn(Order::FileName, a, b);
  }
  return 0;
}

int ResultStore::Compare(const FoundFile& a, const FoundFile& b) const {
  return Sign(CompareIn(order_, a, b)) * direction_;
}

std::string ResultStore::SortKey(Order order, const FoundFile& r) const {
  // ICU sort keys hold no zero byte, so "primary, 0, tie-break" compares as the pair does.
  switch (order) {
    case Order::FullPath: return noCase_.SortKey(r.path());
    case Order::FileName: return noCaseNoSymbols_.SortKey(AfterLastBackslash(r.path()));
    case Order::LastFolder:
      return noCase_.SortKey(LastFolder(r.path())) + '\0' + SortKey(Order::FileName, r);
    case Order::Size:
    case Order::Modified: {
      const uint64_t value = order == Order::Size ? r.size : r.modified;
      std::string key(8, '\0');
      for (int i = 0; i < 8; ++i) key[i] = static_cast<char>(value >> (56 - 8 * i));
      return key + SortKey(Order::FileName, r);
    }
    case Order::ShareName:
      return noCase_.SortKey(AfterLastBackslash(r.path())) + '\0' + SortKey(Order::FileName, r);
    case Order::Comment: return noCase_.SortKey(r.comment());
  }
  return {};
}

void ResultStore::SortIndex(std::vector<FoundFile*>& records, Order order, int direction) const {
  // One sort key per record, then byte comparisons: far fewer collator calls than comparing
  // record pairs.
  std::vector<std::pair<std::string, FoundFile*>> keyed;
  keyed.reserve(records.size());
  for (FoundFile* r : records) keyed.emplace_back(SortKey(order, *r), r);
  if (direction >= 0) {
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
  } else {
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return b.first < a.first; });
  }
  for (size_t i = 0; i < keyed.size(); ++i) records[i] = keyed[i].second;
}

void ResultStore::InsertSorted(FoundFile* record) {
  std::unique_lock lock(mutex_);
  size_t low = 0, high = index_.size();
  while (low != high) {
    const size_t middle = (low + high) / 2;
    const int r = Compare(*record, *index_[middle]);
    if (r == 0) {
      low = middle;
      break;
    }
    if (r == 1) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  index_.insert(index_.begin() + static_cast<std::ptrdiff_t>(low), record);
  ++version_;
  count_ = index_.size();
}

void ResultStore::MergeSorted(std::vector<FoundFile*> batch) {
  if (batch.empty()) return;
  // The merged index is built beside the index, from a copy of it, with no lock held: the
  // window's cells and a header-click sort never wait for the merge, however slowly this
  // (lowest-priority) thread runs. Only the swap takes the exclusive lock; when the index was
  // changed meanwhile (sorted anew), the merge starts again from the changed one.
  for (;;) {
    std::vector<FoundFile*> index;
    Order order;
    int direction;
    uint64_t version;
    {
      std::shared_lock lock(mutex_);
      index = index_;
      order = order_;
      direction = direction_;
      version = version_;
    }
    SortIndex(batch, order, direction);
    std::vector<FoundFile*> merged = MergedIndex(index, batch, order, direction);
    std::unique_lock lock(mutex_);
    if (version != version_) continue;
    index_.swap(merged);
    ++version_;
    count_ = index_.size();
    return;
  }
}

std::vector<FoundFile*> ResultStore::MergedIndex(const std::vector<FoundFile*>& index,
                                                 const std::vector<FoundFile*>& batch, Order order,
                                                 int direction) const {
  // Each record's place by bisection in the index as it was; then one pass builds the new one.
  std::vector<FoundFile*> merged;
  merged.reserve(std::max(kInitialIndex, index.size() + batch.size()));
  size_t from = 0;
  for (FoundFile* r : batch) {
    size_t low = from, high = index.size();
    while (low < high) {
      const size_t middle = (low + high) / 2;
      if (Sign(CompareIn(order, *r, *index[middle])) * direction > 0) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    merged.insert(merged.end(), index.begin() + static_cast<std::ptrdiff_t>(from),
                  index.begin() + static_cast<std::ptrdiff_t>(low));
    merged.push_back(r);
    from = low;
  }
  merged.insert(merged.end(), index.begin() + static_cast<std::ptrdiff_t>(from), index.end());
  return merged;
}

bool ResultStore::SortByColumn(int columnId) {
  std::optional<Order> order = OrderForColumn(columnId);
  if (!order) return false;
  std::unique_lock lock(mutex_);
  if (*order == order_) {
    direction_ = -direction_;
  } else {
    direction_ = 1;
    order_ = *order;
  }
  SortIndex(index_, order_, direction_);
  ++version_;
  return true;
}

void ResultStore::SortBy(Order order, int direction) {
  std::unique_lock lock(mutex_);
  order_ = order;
  direction_ = direction < 0 ? -1 : 1;
  SortIndex(index_, order_, direction_);
  ++version_;
}

void ResultStore::SetOrder(Order order) {
  std::unique_lock lock(mutex_);
  order_ = order;
  ++version_;
}

void ResultStore::Read(const std::function<void(const std::vector<FoundFile*>&)>& reader) const {
  std::shared_lock lock(mutex_);
  reader(index_);
}

}  // namespace lan::lanorama
