#pragma once
// The result list on paper: a table of the columns the view shows, in the view's order and
// with its widths (narrowed together when they are wider than the page), a header row on every
// page, cells wrapped rather than cut, and the page number at the foot.

#include <QFont>
#include <QPrinter>
#include <QString>
#include <vector>

class QTableView;

namespace lan::lanorama {

class ResultListPrintout {
 public:
  // Takes the view's shown columns, their widths, its font and its rows as they are now.
  explicit ResultListPrintout(const QTableView& view);

  // Paints the pages (the printer's page range only, in its page order) and returns the number
  // painted; -1 when the printer cannot be started.
  int Print(QPrinter& printer) const;
  // How many pages the list takes on that printer's paper.
  int PageCount(QPrinter& printer) const;

 private:
  struct Column {
    int logical = 0;
    QString header;
    int width = 0;  // in the view's pixels
    Qt::Alignment alignment;
  };
  struct Layout;

  Layout MakeLayout(QPrinter& printer) const;

  const QTableView& view_;
  std::vector<Column> columns_;
  QFont font_;
  bool grid_ = false;
};

}  // namespace lan::lanorama
