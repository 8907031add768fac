#pragma once
// The result list: the found files or shares of the last search, in the store's order, with
// the growing count published every 500 ms while a search runs.

#include <QString>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "lanorama/engine/CLanoramaDoc.h"
#include "lanorama/ui/ResultListModel.h"

namespace lan::lanorama {

// How rows are painted: plain, with grid lines ("Standart"), or with marks in red and odd rows
// shaded ("SelfDraw").
enum class GridMode { Plain = 0, Standard = 1, SelfDraw = 2 };
GridMode GridModeFromSetting(const std::string& value);

class CLanoramaView : public QTableView {
  Q_OBJECT
 public:
  CLanoramaView(CLanoramaDoc& doc, GridMode gridMode, QWidget* parent = nullptr);

  ResultListModel& model() { return model_; }
  GridMode gridMode() const { return gridMode_; }

  // The column set of the scheme in force; empties the list.
  void RebuildColumns();
  // Between these two the count is published every 500 ms (GUI thread only).
  void StartRefresh();
  void StopRefresh();
  bool refreshing() const { return timer_.isActive(); }
  // Insert: toggles the focused row's mark and moves the focus, and the selection with it, one
  // row down (both stay on the last row).
  void MarkAndMoveDown();
  // Selects the next row whose name holds `pattern` (FindOption bits), from the focused row.
  void FindNext(const std::string& pattern, unsigned options);
  // The focused row's path; empty when no row has the focus.
  std::string FocusedPath() const;
  // The selected rows' paths in list order; the focused row's alone when none is selected.
  std::vector<std::string> SelectedPaths() const;

  // Shows only the rows whose name (a file's name with its extension, a share row's share)
  // holds every word of `words`, whatever their case; empty: every row. Kept while a search
  // adds rows and for the next search.
  void SetFilter(const QString& words);
  QString filter() const { return filter_; }
  // Rows shown (after the filter) and rows found (as far as shown so far).
  size_t shownRows() const { return model_.shownRows(); }
  size_t foundRows() const { return model_.foundRows(); }
  // A "Modified" column (the file's time, to the minute) after the set's in a file list.
  void SetShowModified(bool show);
  bool showModified() const { return model_.showModified(); }
  // Sizes as "1.4 GB" (decimal units) instead of the plain number of bytes.
  void SetHumanSizes(bool human);
  bool humanSizes() const { return model_.humanSizes(); }

 signals:
  // The progress text for the status line.
  void statusText(const QString& text);
  // Enter or a double click: the focused row is to be opened.
  void openRequested();
  // The context menu of the focused row is wanted at this screen position.
  void menuRequested(const QPoint& globalPos);
  // The number of rows shown changed (a refresh, the filter, a new search).
  void shownRowsChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;

 private:
  void Tick();
  // The Menu key and Shift+F10.
  void RequestMenuFromKeyboard();
  void HeaderClicked(int logicalIndex);
  void FitStretchColumn();
  // A column's width when the set is put up (the table's, or more where a cell needs it).
  int DefaultColumnWidth(int columnId);
  void DrawEmptyListText();
  // The frame around the whole focused row.
  void DrawFocusFrame();
  // Runs a change of the rows (a refresh, a sort, the filter) and puts the selection and the
  // focus back on their records; a focused row in sight keeps its place on the screen.
  void KeepRecords(const std::function<void()>& change);
  // The header's arrow on the column of the store's order.
  void ShowSortIndicator();
  void AfterColumnsChanged();

  CLanoramaDoc& doc_;
  ResultListModel model_;
  GridMode gridMode_;
  QTimer timer_;
  int stretchColumn_ = -1;
  QString filter_;
};

}  // namespace lan::lanorama
