#pragma once
// The result list's rows: the store's records as the last refresh took them, read on demand
// under the store's shared lock. The model keeps the records' addresses in the order of that
// refresh (nothing else is copied), so a row names the same record until the next refresh or
// sort, however the search merges meanwhile; a filter shows a part of them. Rows appear in
// steps while a search fills the store.

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "lanorama/engine/ResultStore.h"
#include "lanorama/ui/NameFilter.h"

namespace lan::lanorama {

class ResultListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Whether the row is marked (Space, Insert), as a bool.
  static constexpr int MarkedRole = Qt::UserRole + 1;

  explicit ResultListModel(ResultStore& store, QObject* parent = nullptr);

  // The column ids of the set in force, left to right; empties the list.
  void SetColumns(std::vector<int> columnIds);
  // The ids shown: the set, and the Modified column after it when asked for in a file list.
  const std::vector<int>& columns() const { return columns_; }
  size_t setColumnCount() const { return setColumns_.size(); }
  void SetShowModified(bool show);
  bool showModified() const { return showModified_; }
  // Sizes as "1.4 GB" instead of the plain decimal.
  void SetHumanSizes(bool human);
  bool humanSizes() const { return humanSizes_; }

  // Takes the store's records as they are now (a refresh); new ones may lie between old ones.
  void Publish();
  // No rows (the store has just been emptied for a new search).
  void Clear();
  // After the store was re-sorted: the same records, in the new order.
  void RowsReordered() { Publish(); }
  // Shows only the rows whose name holds every word of `text` (empty: all rows).
  void SetFilter(const std::string& text);
  const NameFilter& filter() const { return filter_; }

  // The records the last refresh took, and those of them shown.
  size_t foundRows() const { return found_; }
  size_t shownRows() const { return count_; }
  size_t published() const { return found_; }
  // The store's generation the rows belong to.
  uint64_t generation() const { return generation_; }

  // The record shown in a row, to tell records apart only (never read through it: it may be
  // gone); null for no row.
  const FoundFile* RecordAt(int row) const;
  // The rows now showing these records, -1 for one not shown.
  std::vector<int> RowsOf(const std::vector<const FoundFile*>& records) const;
  // Calls `reader` under the store's shared lock with the shown rows' records, or not at all
  // when the store has been emptied since the last refresh (the rows are of another search).
  bool ReadRows(const std::function<void(std::span<FoundFile* const> rows)>& reader) const;
  // The paths of these rows (those not shown left out), in the order given; empty once the
  // store has been emptied.
  std::vector<std::string> PathsOf(const std::vector<int>& rows) const;
  std::string PathOf(int row) const;
  // Marks the row's record, or takes its mark away.
  void ToggleMark(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // The folded names of all_ and which of them pass the filter (under the store's lock, of the
  // rows' generation); only the rows shown so far when the filter narrows.
  void Refilter(bool narrowing);
  // Shows `count` rows whose contents may all have changed; `takeRows` puts them in place.
  void ShowRows(size_t count, const std::function<void()>& takeRows);
  void ShowColumns(std::vector<int> columns);
  QIcon IconFor(const char* path) const;

  ResultStore& store_;
  std::vector<int> setColumns_;
  std::vector<int> columns_;
  bool showModified_ = false;
  bool humanSizes_ = false;
  uint64_t generation_ = 0;  // the store's generation the rows belong to
  std::vector<FoundFile*> rows_;  // the records shown, in the store's order at the last refresh
  size_t found_ = 0;              // records the last refresh took
  // With a filter: every record the last refresh took, each one's folded name, and the places
  // in all_ of the rows shown. Empty without one.
  std::vector<FoundFile*> all_;
  std::vector<uint32_t> nameOf_;
  std::vector<uint32_t> shown_;
  NameFilter filter_;
  FoldedNames names_;
  size_t count_ = 0;  // rows the view knows of
  // One icon per lower-cased extension, from the file type's name alone: never the file.
  mutable QHash<QString, QIcon> icons_;
};

}  // namespace lan::lanorama
