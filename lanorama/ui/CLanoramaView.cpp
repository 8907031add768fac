#include "lanorama/ui/CLanoramaView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <limits>

#include "lanorama/engine/Columns.h"
#include "lanorama/ui/CPanWnd.h"
#include "lanorama/ui/FindInList.h"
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
  setSelectionMode(QAbstractItemView::SingleSelection);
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
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CLanoramaView::HeaderClicked);
  if (gridMode_ == GridMode::SelfDraw) setItemDelegate(new SelfDrawDelegate(this));
  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, &CLanoramaView::Tick);
  RebuildColumns();
}

void CLanoramaView::RebuildColumns() {
  const int listKind = doc_.scheme().scheme().listKind;
  std::vector<int> columns = doc_.RebuildColumns();
  model_.SetColumns(columns);
  for (size_t i = 0; i < columns.size(); ++i) {
    setColumnWidth(static_cast<int>(i), DefaultColumnWidth(columns[i]));
  }
  stretchColumn_ = columns.empty() ? -1 : StretchPosition(listKind);
  FitStretchColumn();
  viewport()->update();
}

int CLanoramaView::DefaultColumnWidth(int columnId) {
  const int width = kColumns[static_cast<size_t>(columnId)].width;
  if (columnId != COL_SIZE) return width;
  // The table's width held a 32-bit size in the original small font. Sizes are 64 bits here and
  // must show whole: the column is as wide as the widest of them needs in this list's font.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = QString::number(std::numeric_limits<uint64_t>::max());
  const QSize needed = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
  return std::max(width, needed.width() + (showGrid() ? 1 : 0));  // a cell gives its grid line
}

void CLanoramaView::StartRefresh() {
  // The store was just emptied: a new search starts from no rows.
  model_.Publish(0);
  Tick();
  timer_.start();
}

void CLanoramaView::StopRefresh() {
  const size_t count = doc_.store().resultCount();
  if (count != model_.published()) model_.Publish(count);
  timer_.stop();
  viewport()->update();
}

void CLanoramaView::Tick() {
  const size_t count = doc_.store().resultCount();
  if (count == model_.published()) return;
  model_.Publish(count);
  emit statusText(QString::asprintf(
      "Searching... %zu files found. Time since start is %lld sec. Remaining %d of %d hosts ",
      count, static_cast<long long>(doc_.secondsSinceStart()), doc_.remainingHosts(),
      doc_.hostCount()));
}

void CLanoramaView::HeaderClicked(int logicalIndex) {
  // The logical index is the column's place in the set, wherever the user dragged it.
  if (doc_.SortByColumn(logicalIndex)) model_.RowsReordered();
  viewport()->update();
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
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
  scrollTo(target, QAbstractItemView::EnsureVisible);
}

void CLanoramaView::FindNext(const std::string& pattern, unsigned options) {
  // The rows shown: a running search may hold more that the list does not show yet.
  const int count = model_.rowCount();
  const QModelIndexList selected = selectionModel()->selectedRows();
  const int current = selected.isEmpty() ? -1 : selected.first().row();
  int hit = -1;
  doc_.store().Read([&](const std::vector<FoundFile*>& records) {
    const int readable = std::min(count, static_cast<int>(records.size()));
    hit = FindNextRow(readable, std::min(current, readable - 1), pattern, options,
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
  std::string path;
  if (!current.isValid()) return path;
  doc_.store().Read([&](const std::vector<FoundFile*>& records) {
    const auto row = static_cast<size_t>(current.row());
    if (row < records.size()) path = records[row]->path();
  });
  return path;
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
  if (model_.published() == 0 && doc_.store().resultCount() == 0) {
    DrawEmptyListText();
    return;
  }
  QTableView::paintEvent(event);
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
