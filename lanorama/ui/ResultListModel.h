#pragma once
// The result list's rows: a view of the result store, read on demand under its shared lock. No
// record is copied; the row count is the count last published (by the refresh), so rows appear
// in steps while a search fills the store.

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <vector>

#include "lanorama/engine/ResultStore.h"

namespace lan::lanorama {

class ResultListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Whether the row is marked (Space, Insert), as a bool.
  static constexpr int MarkedRole = Qt::UserRole + 1;

  explicit ResultListModel(ResultStore& store, QObject* parent = nullptr);

  // The column ids shown, left to right; empties the list.
  void SetColumns(std::vector<int> columnIds);
  const std::vector<int>& columns() const { return columns_; }
  // Makes `count` rows visible (the store's count at a refresh) and repaints them all, since
  // new records may have been inserted between old ones.
  void Publish(size_t count);
  size_t published() const { return published_; }
  // After the store was re-sorted: the same rows, new contents.
  void RowsReordered();
  // Marks the row's record, or takes its mark away.
  void ToggleMark(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QIcon IconFor(const char* path) const;

  ResultStore& store_;
  std::vector<int> columns_;
  size_t published_ = 0;
  uint64_t generation_ = 0;  // the store's generation the published rows belong to
  // One icon per lower-cased extension, from the file type's name alone: never the file.
  mutable QHash<QString, QIcon> icons_;
};

}  // namespace lan::lanorama
