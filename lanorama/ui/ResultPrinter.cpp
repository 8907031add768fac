#include "lanorama/ui/ResultPrinter.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QTableView>

#include "lanorama/ui/ResultListPrintout.h"
#include "ui/MessageBox.h"

namespace lan::lanorama {

ResultPrinter::ResultPrinter() = default;
ResultPrinter::~ResultPrinter() = default;

QPrinter& ResultPrinter::printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

int ResultPrinter::Print(const QTableView& view, QWidget* parent) {
  QPrintDialog dialog(&printer(), parent);
  dialog.setObjectName(QStringLiteral("print dialog"));
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  if (dialog.exec() != QDialog::Accepted) return 0;
  const int pages = ResultListPrintout(view).Print(printer());
  if (pages < 0) {
    const QString where = printer().outputFileName().isEmpty() ? printer().printerName() : printer().outputFileName();
    ui::ShowMessageBox(parent, QStringLiteral("Cannot print: the printer \"%1\" could not be started.").arg(where),
                       {}, ui::Buttons::Ok, QMessageBox::Warning);
    return 0;
  }
  return pages;
}

void ResultPrinter::Preview(const QTableView& view, QWidget* parent) {
  QPrintPreviewDialog dialog(&printer(), parent);
  dialog.setObjectName(QStringLiteral("print preview"));
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&view](QPrinter* target) { ResultListPrintout(view).Print(*target); });
  dialog.exec();
}

void ResultPrinter::Setup(QWidget* parent) {
  QPageSetupDialog dialog(&printer(), parent);
  dialog.setObjectName(QStringLiteral("print setup"));
  dialog.exec();
}

}  // namespace lan::lanorama
