#pragma once
// The result view's printing: Print (the print dialog, then the pages), Print Preview and Print
// Setup, all on one printer whose choices last while the program runs.

#include <QPrinter>
#include <memory>

class QTableView;
class QWidget;

namespace lan::lanorama {

class ResultPrinter {
 public:
  ResultPrinter();
  ~ResultPrinter();

  // Made when first asked for: asking the print system for its printers may take a moment.
  QPrinter& printer();

  // The print dialog, then the list's pages. Returns the pages printed (0 on Cancel).
  int Print(const QTableView& view, QWidget* parent);
  // The preview window, modal, drawing the pages as they would be printed.
  void Preview(const QTableView& view, QWidget* parent);
  // The paper, orientation and margins.
  void Setup(QWidget* parent);

 private:
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace lan::lanorama
