#include "lanorama/ui/CLanoramaView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "lanorama/engine/Columns.h"
#include "lanorama/ui/CPanWnd.h"
#include "lanorama/ui/FindInList.h"
#include "lanorama/ui/ResultRowDelegate.h"
#include "lanorama/ui/SelfDrawDelegate.h"

namespace lan::lanorama {

namespace {

constexpr int kRefreshMs = 500;
const char* const kEmptyListText = "Press F5 to start searching";

// The stretch column's position in each column set.
int StretchPosition(int listKind) { return listKind == LIST_SHARES ? 2 : 3; }

}  // namespace

GridMode GridModeFromSetting(const std::string& value) {
  if (value == "Standart") return GridMode::Standard;
  if (value == "SelfDraw") return GridMode::SelfDraw;
  return GridMode::Plain;
}

CLanoramaView::CLanoramaView(CLanoramaDoc& doc, GridMode gridMode, QWidget* parent)
    : QTableView(parent), doc_(doc), model_(doc.store(), this), gridMode_(gridMode) {
  setObjectName(QStringLiteral("CLanoramaView"));
  setAccessibleName(QStringLiteral("File List"));
  setModel(&model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Shift and Ctrl select several rows (F8 takes them all); keys move the selection with the
  // focus, as in any list.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setShowGrid(gridMode_ == GridMode::Standard);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setTabKeyNavigation(false);  // Tab leaves the list, as in any list control
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  // Fixed row heights: the view never asks every row for its size.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setSectionsClickable(true);
  // The arrow follows the store's order; the list never sorts itself (sorting stays disabled).
  horizontalHeader()->setSortIndicatorShown(true);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CLanoramaView::HeaderClicked);
  if (gridMode_ == GridMode::SelfDraw) setItemDelegate(new SelfDrawDelegate(this));
  else setItemDelegate(new ResultRowDelegate(this));
  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, &CLanoramaView::Tick);
  RebuildColumns();
}

void CLanoramaView::RebuildColumns() {
  const int listKind = doc_.scheme().scheme().listKind;
  const size_t shownBefore = model_.shownRows();
  std::vector<int> columns = doc_.RebuildColumns();
  model_.SetColumns(columns);
  stretchColumn_ = columns.empty() ? -1 : StretchPosition(listKind);
  AfterColumnsChanged();
  if (model_.shownRows() != shownBefore) emit shownRowsChanged();
}

void CLanoramaView::AfterColumnsChanged() {
  const std::vector<int>& columns = model_.columns();
  for (size_t i = 0; i < columns.size(); ++i) {
    setColumnWidth(static_cast<int>(i), DefaultColumnWidth(columns[i]));
  }
  FitStretchColumn();
  ShowSortIndicator();
  viewport()->update();
}

void CLanoramaView::SetShowModified(bool show) {
  if (show == model_.showModified()) return;
  model_.SetShowModified(show);
  const std::vector<int>& columns = model_.columns();
  if (show && columns.size() > model_.setColumnCount()) {
    const int added = static_cast<int>(columns.size()) - 1;
    setColumnWidth(added, DefaultColumnWidth(columns.back()));
    // The stretch column makes room for it, down to its width in the table.
    if (stretchColumn_ >= 0) {
      int others = 0;
      for (int i = 0; i < model_.columnCount(); ++i) {
        if (i != stretchColumn_) others += columnWidth(i);
      }
      setColumnWidth(stretchColumn_, std::max(kColumns[COL_FULL_NAME].width, viewport()->width() - others - 1));
    }
  }
  FitStretchColumn();
  ShowSortIndicator();
}

void CLanoramaView::SetHumanSizes(bool human) {
  model_.SetHumanSizes(human);
  viewport()->update();
}

void CLanoramaView::ShowSortIndicator() {
  const std::vector<int>& columns = model_.columns();
  const ResultStore& store = doc_.store();
  int section = -1;
  for (size_t i = 0; i < columns.size(); ++i) {
    // Within a set no two columns sort alike.
    if (OrderForColumn(columns[i]) == store.currentOrder()) {
      section = static_cast<int>(i);
      break;
    }
  }
  horizontalHeader()->setSortIndicator(section, store.direction() < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int CLanoramaView::DefaultColumnWidth(int columnId) {
  const int width = kColumns[static_cast<size_t>(columnId)].width;
  if (columnId != COL_SIZE && columnId != COL_MODIFIED) return width;
  // The table's width held a 32-bit size in the original small font. Sizes are 64 bits here and
  // must show whole: the column is as wide as the widest of them needs in this list's font.
  // Times likewise.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = columnId == COL_SIZE ? QString::number(std::numeric_limits<uint64_t>::max())
                                     : QStringLiteral("8888-88-88 88:88");
  const QSize needed = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
  return std::max(width, needed.width() + (showGrid() ? 1 : 0));  // a cell gives its grid line
}

void CLanoramaView::StartRefresh() {
  // The store was just emptied: a new search starts from no rows.
  KeepRecords([this] { model_.Clear(); });
  Tick();
  timer_.start();
}

void CLanoramaView::StopRefresh() {
  const size_t count = doc_.store().resultCount();
  if (count != model_.published() || doc_.store().generation() != model_.generation()) {
    KeepRecords([this] { model_.Publish(); });
  }
  timer_.stop();
  viewport()->update();
}

void CLanoramaView::Tick() {
  const size_t count = doc_.store().resultCount();
  if (count == model_.published() && doc_.store().generation() == model_.generation()) return;
  KeepRecords([this] { model_.Publish(); });
  emit statusText(QString::asprintf(
      "Searching... %zu files found. Time since start is %lld sec. Remaining %d of %d hosts ",
      count, static_cast<long long>(doc_.secondsSinceStart()), doc_.remainingHosts(),
      doc_.hostCount()));
}

void CLanoramaView::HeaderClicked(int logicalIndex) {
  // The logical index is the column's place in the set, wherever the user dragged it.
  const std::vector<int>& columns = model_.columns();
  if (logicalIndex < 0 || logicalIndex >= static_cast<int>(columns.size())) return;
  const bool sorted = static_cast<size_t>(logicalIndex) < model_.setColumnCount()
                          ? doc_.SortByColumn(logicalIndex)
                          : doc_.store().SortByColumn(columns[static_cast<size_t>(logicalIndex)]);
  if (sorted) KeepRecords([this] { model_.RowsReordered(); });
  ShowSortIndicator();  // also where the header flipped its arrow for a column that does not sort
  viewport()->update();
}

void CLanoramaView::SetFilter(const QString& words) {
  filter_ = words;
  KeepRecords([&] { model_.SetFilter(words.toStdString()); });
}

void CLanoramaView::KeepRecords(const std::function<void()>& change) {
  const size_t shownBefore = model_.shownRows();
  const uint64_t generation = model_.generation();
  const QModelIndex current = currentIndex();
  const FoundFile* focused = model_.RecordAt(current.row());
  std::vector<const FoundFile*> records;
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    for (int row = range.top(); row <= range.bottom(); ++row) records.push_back(model_.RecordAt(row));
  }
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  const size_t selectedCount = records.size();
  if (focused != nullptr) records.push_back(focused);
  // A focused row on the screen keeps its place there; one the user scrolled away from is left.
  const int focusedAt = current.isValid() ? rowViewportPosition(current.row()) : 0;
  const bool inSight = focused != nullptr && focusedAt + rowHeight(current.row()) > 0 &&
                       focusedAt < viewport()->height();
  const int scrolled = verticalScrollBar()->value();
  const bool autoScrolls = hasAutoScroll();
  setAutoScroll(false);

  change();

  if (model_.generation() == generation && !records.empty()) {
    const std::vector<int> rows = model_.RowsOf(records);
    std::vector<int> selected(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(selectedCount));
    std::sort(selected.begin(), selected.end());
    QItemSelection selection;
    const int lastColumn = model_.columnCount() - 1;
    for (size_t i = 0; i < selected.size();) {
      if (selected[i] < 0) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j + 1 < selected.size() && selected[j + 1] == selected[j] + 1) ++j;
      selection.select(model_.index(selected[i], 0), model_.index(selected[j], lastColumn));
      i = j + 1;
    }
    const int focusedRow = focused != nullptr ? rows.back() : -1;
    selectionModel()->setCurrentIndex(
        focusedRow >= 0 ? model_.index(focusedRow, std::max(0, current.column())) : QModelIndex(),
        QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    updateGeometries();
    if (inSight && focusedRow >= 0) {
      const int place = verticalScrollMode() == ScrollPerItem
                            ? focusedRow - (current.row() - scrolled)
                            : verticalHeader()->sectionPosition(focusedRow) - focusedAt;
      verticalScrollBar()->setValue(place);
    } else {
      verticalScrollBar()->setValue(scrolled);
    }
  }
  setAutoScroll(autoScrolls);
  if (model_.shownRows() != shownBefore) emit shownRowsChanged();
}

void CLanoramaView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    emit openRequested();
    return;
  }
  if ((event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier) ||
      (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
    RequestMenuFromKeyboard();
    return;
  }
  // Space marks the focused row, then does what it does in any list.
  if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
    model_.ToggleMark(currentIndex().row());
  }
  QTableView::keyPressEvent(event);
}

void CLanoramaView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  // Opens the focused row, as the list's own double-click notification does.
  if (event->button() == Qt::LeftButton) emit openRequested();
}

void CLanoramaView::contextMenuEvent(QContextMenuEvent* event) {
  // From the mouse the menu comes where the pointer is.
  if (event->reason() == QContextMenuEvent::Mouse) emit menuRequested(event->globalPos());
  else RequestMenuFromKeyboard();
  event->accept();
}

void CLanoramaView::RequestMenuFromKeyboard() {
  // Under the focused row, wherever the pointer may be.
  if (!currentIndex().isValid()) return;
  scrollTo(currentIndex());
  emit menuRequested(viewport()->mapToGlobal(visualRect(currentIndex()).bottomLeft()));
}

void CLanoramaView::mousePressEvent(QMouseEvent* event) {
  // The middle button alone scrolls by moving the mouse (nothing happens in a list that cannot
  // scroll); with Ctrl, Shift or another button held the list takes the press as usual.
  if (CPanWnd::StartsPanning(*event)) {
    CPanWnd::Start(*this);
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void CLanoramaView::MarkAndMoveDown() {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  model_.ToggleMark(current.row());
  const int next = std::min(current.row() + 1, model_.rowCount() - 1);
  const QModelIndex target = model_.index(next, current.column());
  // The highlight goes with the focus, never left behind on the marked row.
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(target, QAbstractItemView::EnsureVisible);
}

QModelIndex CLanoramaView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = currentIndex();
  const int column = std::max(0, current.column());
  switch (cursorAction) {
    // Home and End go to the first and the last row, as in a list (a table goes to its first
    // and last column).
    case MoveHome:
      return model_.rowCount() > 0 ? model_.index(0, column) : QModelIndex();
    case MoveEnd:
      return model_.rowCount() > 0 ? model_.index(model_.rowCount() - 1, column) : QModelIndex();
    // Rows are selected whole: left and right scroll sideways and leave the focus where it is.
    case MoveLeft:
    case MoveRight: {
      QScrollBar* bar = horizontalScrollBar();
      const int step = bar->singleStep() * 3;
      bar->setValue(bar->value() + (cursorAction == MoveLeft ? -step : step));
      return current;
    }
    default:
      return QTableView::moveCursor(cursorAction, modifiers);
  }
}

QItemSelectionModel::SelectionFlags CLanoramaView::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
  // Ctrl+Home and Ctrl+End go to the first and last row as Home and End do, selection and all
  // (Ctrl with the arrows still moves the focus alone).
  if (event != nullptr && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && key->modifiers() == Qt::ControlModifier) {
      return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
  }
  return QTableView::selectionCommand(index, event);
}

void CLanoramaView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // The focus frame spans the row: both rows are drawn anew, not only their current cells.
  for (const QModelIndex& index : {previous, current}) {
    if (index.isValid()) viewport()->update(0, rowViewportPosition(index.row()), viewport()->width(), rowHeight(index.row()));
  }
}

void CLanoramaView::FindNext(const std::string& pattern, unsigned options) {
  // From the focused row (the first selected one when none has the focus), among the rows shown.
  int current = currentIndex().isValid() ? currentIndex().row() : -1;
  if (current < 0) {
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (!selected.isEmpty()) current = selected.first().row();
  }
  int hit = -1;
  model_.ReadRows([&](std::span<FoundFile* const> records) {
    const int count = static_cast<int>(records.size());
    hit = FindNextRow(count, std::min(current, count - 1), pattern, options,
                      [&](int row) { return std::string(records[static_cast<size_t>(row)]->path()); });
  });
  if (hit < 0) return;
  const QModelIndex target = model_.index(hit, 0);
  selectionModel()->setCurrentIndex(
      target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // The hit becomes the first visible row where the list allows it.
  scrollTo(target, QAbstractItemView::PositionAtTop);
}

std::string CLanoramaView::FocusedPath() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? model_.PathOf(current.row()) : std::string();
}

std::vector<std::string> CLanoramaView::SelectedPaths() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  if (rows.empty() && currentIndex().isValid()) rows.push_back(currentIndex().row());
  std::sort(rows.begin(), rows.end());
  return model_.PathsOf(rows);
}

void CLanoramaView::FitStretchColumn() {
  const int count = model_.columnCount();
  if (stretchColumn_ < 0 || stretchColumn_ >= count) return;
  int others = 0;
  for (int i = 0; i < count; ++i) {
    if (i != stretchColumn_) others += columnWidth(i);
  }
  const int width = viewport()->width();
  if (others < width) setColumnWidth(stretchColumn_, width - others - 1);
}

void CLanoramaView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  FitStretchColumn();
}

void CLanoramaView::paintEvent(QPaintEvent* event) {
  // The hint painted on an empty list is told to screen readers as the list's description.
  const bool empty = model_.published() == 0 && doc_.store().resultCount() == 0;
  const QString hint = empty && !doc_.searching() ? QString::fromUtf8(kEmptyListText) : QString();
  if (accessibleDescription() != hint) setAccessibleDescription(hint);
  if (empty) {
    DrawEmptyListText();
    return;
  }
  QTableView::paintEvent(event);
  DrawFocusFrame();
}

void CLanoramaView::DrawFocusFrame() {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  const int top = rowViewportPosition(current.row());
  const int height = rowHeight(current.row());
  if (top + height <= 0 || top >= viewport()->height()) return;
  // Across every column, as far as they reach on the screen.
  const int left = std::max(0, -horizontalOffset());
  const int right = std::min(viewport()->width(), horizontalHeader()->length() - horizontalOffset());
  if (right <= left) return;
  QPainter painter(viewport());
  const bool selected = selectionModel()->isRowSelected(current.row(), QModelIndex());
  // On the highlight a dotted line in its text colour; elsewhere a solid line in the highlight's.
  QPen pen(palette().color(selected ? QPalette::HighlightedText : QPalette::Highlight));
  pen.setStyle(selected ? Qt::DotLine : Qt::SolidLine);
  painter.setPen(pen);
  painter.drawRect(QRect(left, top, right - left - 1, height - 1));
}

void CLanoramaView::DrawEmptyListText() {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  if (doc_.searching()) return;
  // The viewport starts below the header; the text 5 pixels further down.
  QRect area = viewport()->rect().adjusted(0, 5, 0, 0);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   QString::fromUtf8(kEmptyListText));
}

}  // namespace lan::lanorama
