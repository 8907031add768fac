#include "lanorama/ui/ResultListModel.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QStyle>
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "common/text/Text.h"
#include "lanorama/engine/Columns.h"

namespace lan::lanorama {

ResultListModel::ResultListModel(ResultStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store), generation_(store.generation()) {}

void ResultListModel::SetColumns(std::vector<int> columnIds) {
  beginResetModel();
  setColumns_ = std::move(columnIds);
  columns_ = setColumns_;
  if (showModified_ && !columns_.empty() && columns_.front() != COL_SHARE_NAME) columns_.push_back(COL_MODIFIED);
  rows_.clear();
  all_.clear();
  nameOf_.clear();
  shown_.clear();
  found_ = count_ = 0;
  if (generation_ != store_.generation()) names_.Clear();
  generation_ = store_.generation();
  endResetModel();
}

void ResultListModel::SetShowModified(bool show) {
  if (show == showModified_) return;
  showModified_ = show;
  std::vector<int> columns = setColumns_;
  // Shares carry no time.
  if (show && !columns.empty() && columns.front() != COL_SHARE_NAME) columns.push_back(COL_MODIFIED);
  ShowColumns(std::move(columns));
}

void ResultListModel::ShowColumns(std::vector<int> columns) {
  const int before = static_cast<int>(columns_.size());
  const int after = static_cast<int>(columns.size());
  if (after > before) {
    beginInsertColumns({}, before, after - 1);
    columns_ = std::move(columns);
    endInsertColumns();
  } else if (after < before) {
    beginRemoveColumns({}, after, before - 1);
    columns_ = std::move(columns);
    endRemoveColumns();
  }
}

void ResultListModel::SetHumanSizes(bool human) {
  if (human == humanSizes_) return;
  humanSizes_ = human;
  const auto at = std::find(columns_.begin(), columns_.end(), static_cast<int>(COL_SIZE));
  if (at == columns_.end() || count_ == 0) return;
  const int column = static_cast<int>(at - columns_.begin());
  emit dataChanged(index(0, column), index(static_cast<int>(count_) - 1, column), {Qt::DisplayRole});
}

void ResultListModel::Clear() {
  ShowRows(0, [this] {
    rows_.clear();
    all_.clear();
    nameOf_.clear();
    shown_.clear();
    found_ = 0;
  });
  if (generation_ != store_.generation()) names_.Clear();
  generation_ = store_.generation();
}

void ResultListModel::Publish() {
  std::vector<FoundFile*> records;
  uint64_t generation = 0;
  store_.Read([&](const std::vector<FoundFile*>& index) {
    generation = store_.generation();
    records = index;
  });
  if (generation != generation_) {
    // The store was emptied since: none of the rows shown is there any more.
    Clear();
    generation_ = generation;
  }
  if (filter_.empty()) {
    ShowRows(records.size(), [&] {
      found_ = records.size();
      rows_.swap(records);
    });
    return;
  }
  all_.swap(records);
  nameOf_.clear();
  Refilter(false);
}

void ResultListModel::SetFilter(const std::string& text) {
  NameFilter next(text);
  if (next.words() == filter_.words()) return;
  const bool wasFiltered = !filter_.empty();
  const bool narrowing = wasFiltered && next.Narrows(filter_);
  filter_ = std::move(next);
  if (filter_.empty()) {
    ShowRows(all_.size(), [this] {
      rows_.swap(all_);
      all_.clear();
      nameOf_.clear();
      shown_.clear();
    });
    return;
  }
  if (!wasFiltered) {
    all_ = rows_;
    nameOf_.clear();
  }
  Refilter(narrowing);
}

void ResultListModel::Refilter(bool narrowing) {
  std::vector<uint32_t> shown;
  bool live = false;
  store_.Read([&](const std::vector<FoundFile*>&) {
    if (store_.generation() != generation_) return;
    live = true;
    if (nameOf_.size() != all_.size()) {
      // Names of records seen before are folded already.
      nameOf_.resize(all_.size());
      names_.Reserve(all_.size());
      for (size_t i = 0; i < all_.size(); ++i) nameOf_[i] = names_.Of(*all_[i]);
    }
    auto consider = [&](uint32_t i) {
      if (filter_.Matches(names_.At(nameOf_[i]))) shown.push_back(i);
    };
    if (narrowing) {
      for (uint32_t i : shown_) consider(i);
    } else {
      for (uint32_t i = 0; i < all_.size(); ++i) consider(i);
    }
  });
  if (!live) {
    // Rows of an emptied store: the next refresh takes them away; none is matched meanwhile.
    shown.clear();
  }
  ShowRows(shown.size(), [&] {
    found_ = all_.size();
    shown_.swap(shown);
    rows_.resize(shown_.size());
    for (size_t row = 0; row < shown_.size(); ++row) rows_[row] = all_[shown_[row]];
  });
}

void ResultListModel::ShowRows(size_t count, const std::function<void()>& takeRows) {
  // As a list without data of its own grows and shrinks: rows come and go at the end, and the
  // contents of those that stay are told to be new.
  const size_t before = count_;
  if (count < before) {
    beginRemoveRows({}, static_cast<int>(count), static_cast<int>(before) - 1);
    count_ = count;
    endRemoveRows();
  }
  takeRows();
  const size_t kept = std::min(count, before);
  if (kept > 0 && !columns_.empty()) {
    emit dataChanged(index(0, 0), index(static_cast<int>(kept) - 1, static_cast<int>(columns_.size()) - 1));
  }
  if (count > before) {
    beginInsertRows({}, static_cast<int>(before), static_cast<int>(count) - 1);
    count_ = count;
    endInsertRows();
  }
}

const FoundFile* ResultListModel::RecordAt(int row) const {
  return row >= 0 && static_cast<size_t>(row) < count_ ? rows_[static_cast<size_t>(row)] : nullptr;
}

std::vector<int> ResultListModel::RowsOf(const std::vector<const FoundFile*>& records) const {
  std::vector<int> rows(records.size(), -1);
  if (records.empty()) return rows;
  std::unordered_map<const FoundFile*, int> rowOf;
  rowOf.reserve(records.size());
  for (const FoundFile* record : records) rowOf.emplace(record, -1);
  size_t found = 0;
  for (size_t row = 0; row < count_ && found < rowOf.size(); ++row) {
    auto at = rowOf.find(rows_[row]);
    if (at == rowOf.end()) continue;
    at->second = static_cast<int>(row);
    ++found;
  }
  for (size_t i = 0; i < records.size(); ++i) rows[i] = rowOf[records[i]];
  return rows;
}

bool ResultListModel::ReadRows(const std::function<void(std::span<FoundFile* const> rows)>& reader) const {
  bool called = false;
  store_.Read([&](const std::vector<FoundFile*>&) {
    // Records of an emptied store are gone, and their rows must not name those of a new search.
    if (store_.generation() != generation_) return;
    called = true;
    reader(std::span<FoundFile* const>(rows_.data(), count_));
  });
  return called;
}

std::vector<std::string> ResultListModel::PathsOf(const std::vector<int>& rows) const {
  std::vector<std::string> paths;
  ReadRows([&](std::span<FoundFile* const> records) {
    for (int row : rows) {
      if (row >= 0 && static_cast<size_t>(row) < records.size()) paths.emplace_back(records[static_cast<size_t>(row)]->path());
    }
  });
  return paths;
}

std::string ResultListModel::PathOf(int row) const {
  std::vector<std::string> paths = PathsOf({row});
  return paths.empty() ? std::string() : std::move(paths.front());
}

void ResultListModel::ToggleMark(int row) {
  bool toggled = false;
  ReadRows([&](std::span<FoundFile* const> records) {
    // Only this (GUI) thread reads or writes a mark; the search never touches one.
    if (row < 0 || static_cast<size_t>(row) >= records.size()) return;
    records[static_cast<size_t>(row)]->marked ^= 1;
    toggled = true;
  });
  if (toggled) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(count_);
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(count_) ||
      index.column() >= static_cast<int>(columns_.size())) {
    return {};
  }
  const int columnId = columns_[static_cast<size_t>(index.column())];
  if (role == Qt::TextAlignmentRole) {
    // Sizes read best lined up by their last digit or unit.
    if (columnId == COL_SIZE && humanSizes_) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::AccessibleTextRole &&
      role != MarkedRole) {
    return {};
  }
  QVariant result;
  ReadRows([&](std::span<FoundFile* const> records) {
    const FoundFile& record = *records[static_cast<size_t>(index.row())];
    if (role == MarkedRole) {
      result = (record.marked & 1) != 0;
      return;
    }
    if (role == Qt::DecorationRole) {
      if (index.column() == 0) result = IconFor(record.path());
      return;
    }
    if (columnId == COL_SIZE && humanSizes_) {
      result = QString::fromStdString(HumanSize(record.size));
      return;
    }
    // Names are data: a line break, a tab, an escape or a direction override shows as a sign.
    result = QString::fromStdString(OneLineText(CellText(record, columnId)));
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
