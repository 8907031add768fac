#pragma once
// The result list: the found files or shares of the last search, in the store's order, with
// the growing count published every 500 ms while a search runs.

#include <QString>
#include <QTableView>
#include <QTimer>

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
  // Insert: toggles the focused row's mark and moves the focus one row down (it stays on the
  // last row), without changing the selection.
  void MarkAndMoveDown();
  // Selects the next row whose name holds `pattern` (FindOption bits), from the selected row.
  void FindNext(const std::string& pattern, unsigned options);
  // The focused row's path; empty when no row has the focus.
  std::string FocusedPath() const;

 signals:
  // The progress text for the status line.
  void statusText(const QString& text);
  // Enter or a double click: the focused row is to be opened.
  void openRequested();
  // The context menu of the focused row is wanted at this screen position.
  void menuRequested(const QPoint& globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Tick();
  // The Menu key and Shift+F10.
  void RequestMenuFromKeyboard();
  void HeaderClicked(int logicalIndex);
  void FitStretchColumn();
  // A column's width when the set is put up (the table's, or more where a cell needs it).
  int DefaultColumnWidth(int columnId);
  void DrawEmptyListText();

  CLanoramaDoc& doc_;
  ResultListModel model_;
  GridMode gridMode_;
  QTimer timer_;
  int stretchColumn_ = -1;
};

}  // namespace lan::lanorama
