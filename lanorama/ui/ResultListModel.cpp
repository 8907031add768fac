#include "lanorama/ui/ResultListModel.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QStyle>
#include <cstring>

#include "lanorama/engine/Columns.h"

namespace lan::lanorama {

ResultListModel::ResultListModel(ResultStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store), generation_(store.generation()) {}

void ResultListModel::SetColumns(std::vector<int> columnIds) {
  beginResetModel();
  columns_ = std::move(columnIds);
  published_ = 0;
  generation_ = store_.generation();
  endResetModel();
}

void ResultListModel::Publish(size_t count) {
  const uint64_t generation = store_.generation();
  if (generation != generation_ && published_ > 0) {
    // The store was emptied since: none of the shown rows is there any more.
    beginRemoveRows({}, 0, static_cast<int>(published_) - 1);
    published_ = 0;
    endRemoveRows();
  }
  generation_ = generation;
  if (count > published_) {
    beginInsertRows({}, static_cast<int>(published_), static_cast<int>(count) - 1);
    published_ = count;
    endInsertRows();
  } else if (count < published_) {
    beginRemoveRows({}, static_cast<int>(count), static_cast<int>(published_) - 1);
    published_ = count;
    endRemoveRows();
  }
  RowsReordered();
}

void ResultListModel::RowsReordered() {
  if (published_ == 0 || columns_.empty()) return;
  emit dataChanged(index(0, 0), index(static_cast<int>(published_) - 1,
                                      static_cast<int>(columns_.size()) - 1));
}

void ResultListModel::ToggleMark(int row) {
  if (row < 0 || row >= static_cast<int>(published_)) return;
  bool toggled = false;
  store_.Read([&](const std::vector<FoundFile*>& records) {
    // Only this (GUI) thread reads or writes a mark; the search never touches one.
    if (store_.generation() != generation_ || static_cast<size_t>(row) >= records.size()) return;
    records[static_cast<size_t>(row)]->marked ^= 1;
    toggled = true;
  });
  if (toggled) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(published_);
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(published_) ||
      index.column() >= static_cast<int>(columns_.size())) {
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::AccessibleTextRole &&
      role != MarkedRole) {
    return {};
  }
  const int columnId = columns_[static_cast<size_t>(index.column())];
  QVariant result;
  store_.Read([&](const std::vector<FoundFile*>& records) {
    // A row of an emptied store, before the next refresh takes it away, shows nothing.
    if (store_.generation() != generation_) return;
    const size_t row = static_cast<size_t>(index.row());
    if (row >= records.size()) return;
    const FoundFile& record = *records[row];
    if (role == MarkedRole) {
      result = (record.marked & 1) != 0;
      return;
    }
    if (role == Qt::DecorationRole) {
      if (index.column() == 0) result = IconFor(record.path());
      return;
    }
    result = QString::fromStdString(CellText(record, columnId));
  });
  return result;
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 ||
      section >= static_cast<int>(columns_.size())) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  const ColumnDef& def = kColumns[static_cast<size_t>(columns_[static_cast<size_t>(section)])];
  if (role == Qt::DisplayRole) return QString::fromUtf8(def.header);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QIcon ResultListModel::IconFor(const char* path) const {
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '\\');
  const QString extension =
      dot != nullptr && (slash == nullptr || dot > slash) ? QString::fromUtf8(dot + 1).toLower() : QString();
  auto cached = icons_.constFind(extension);
  if (cached != icons_.constEnd()) return *cached;
  QIcon icon;
  if (!extension.isEmpty()) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension,
                                                           QMimeDatabase::MatchExtension);
    icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
  }
  if (icon.isNull()) {
    icon = QApplication::style()->standardIcon(extension.isEmpty() ? QStyle::SP_DirIcon
                                                                   : QStyle::SP_FileIcon);
  }
  icons_.insert(extension, icon);
  return icon;
}

}  // namespace lan::lanorama
