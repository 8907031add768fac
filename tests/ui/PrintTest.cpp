#include <QHeaderView>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "LanoramaFileTestSupport.h"
#include "lanorama/ui/ResultListPrintout.h"

using namespace lan::lanorama;
using filetest::OnModal;

namespace {

// The PDF's text, pages separated by form feeds, through poppler's pdftotext (tools/install-deps
// installs it; without it the test cannot read what was printed).
QString PdfText(const QString& pdf, const QString& mode = QStringLiteral("-layout")) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) return QStringLiteral("<no pdftotext>");
  QProcess run;
  QStringList arguments;
  arguments << mode << pdf << QStringLiteral("-");
  run.start(tool, arguments);
  if (!run.waitForFinished(60000)) return QStringLiteral("<pdftotext hung>");
  return QString::fromUtf8(run.readAllStandardOutput());
}

QStringList Pages(const QString& text) {
  QStringList pages = text.split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

void ToPdf(QPrinter& printer, const QString& file) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  printer.setPrintRange(QPrinter::AllPages);
  printer.setFromTo(0, 0);
}

QString Cell(CMainFrame& frame, int row, int column) {
  return frame.resultView().model().index(row, column).data().toString();
}

}  // namespace

class PrintTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
      if (!qEnvironmentVariableIsEmpty("CI")) QFAIL("pdftotext is missing: tools/install-deps installs poppler-utils");
      QSKIP("pdftotext (poppler-utils) is not installed");
    }
  }

  void theShownColumnsWithTheirHeaderOnEveryPage() {
    filetest::MusicNetwork net(150);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    const int rows = w.frame.resultView().model().rowCount();
    QCOMPARE(rows, 150);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("list.pdf"));
    QPrinter& printer = w.frame.resultPrinter().printer();
    ToPdf(printer, pdf);
    const ResultListPrintout printout(w.frame.resultView());
    const int pages = printout.Print(printer);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QCOMPARE(printout.PageCount(printer), pages);

    const QStringList text = Pages(PdfText(pdf));
    QCOMPARE(text.size(), pages);
    for (int page = 0; page < pages; ++page) {
      const QString first = text[page].trimmed().section(QLatin1Char('\n'), 0, 0);
      QVERIFY2(first.contains(QRegularExpression(QStringLiteral("File Name\\s+Last Folder\\s+Size\\s+Full Name"))),
               qPrintable(first));
      QVERIFY2(text[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages)), qPrintable(text[page]));
    }
    // Every row, in order, with the cells of its line.
    const QString all = text.join(QString());
    qsizetype at = 0;
    for (int row = 0; row < rows; ++row) {
      const QString name = Cell(w.frame, row, 0);
      const qsizetype found = all.indexOf(name, at);
      QVERIFY2(found >= 0, qPrintable(QStringLiteral("row %1 \"%2\" missing or out of order").arg(row).arg(name)));
      const QString line = all.mid(found, all.indexOf(QLatin1Char('\n'), found) - found);
      QVERIFY2(line.contains(Cell(w.frame, row, 2)), qPrintable(line));  // the size
      at = found + name.size();
    }
  }

  void movedAndHiddenColumnsPrintAsShown() {
    filetest::MusicNetwork net(5);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QHeaderView* header = w.frame.resultView().horizontalHeader();
    header->moveSection(2, 0);  // Size first
    header->hideSection(1);     // no Last Folder
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("moved.pdf"));
    QPrinter& printer = w.frame.resultPrinter().printer();
    ToPdf(printer, pdf);
    QCOMPARE(ResultListPrintout(w.frame.resultView()).Print(printer), 1);
    const QString text = PdfText(pdf);
    const QString first = text.trimmed().section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(first.contains(QRegularExpression(QStringLiteral("^Size\\s+File Name\\s+Full Name$"))), qPrintable(first));
  }

  void anEmptyListPrintsItsHeaderRow() {
    filetest::MusicNetwork net(0);
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, net.network());
    frame.show();
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("empty.pdf"));
    QPrinter& printer = frame.resultPrinter().printer();
    ToPdf(printer, pdf);
    QCOMPARE(ResultListPrintout(frame.resultView()).Print(printer), 1);
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Share Name\\s+Host Name\\s+Comment"))), qPrintable(text));
  }

  void aPageRangePrintsThosePagesOnly() {
    filetest::MusicNetwork net(150);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("range.pdf"));
    QPrinter& printer = w.frame.resultPrinter().printer();
    ToPdf(printer, pdf);
    const int total = ResultListPrintout(w.frame.resultView()).PageCount(printer);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    QCOMPARE(ResultListPrintout(w.frame.resultView()).Print(printer), 1);
    const QStringList pages = Pages(PdfText(pdf));
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(QStringLiteral("Page 2 of %1").arg(total)));
  }

  void aLongPathWrapsInsteadOfBeingCut() {
    filetest::MusicNetwork net(0);
    const QString deep = QStringLiteral("MUSICBOX/music/") + QStringLiteral("deep folder/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                                        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
                                        "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc.mp3");
    net.Add(deep, 2'000'000);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QCOMPARE(w.frame.resultView().model().rowCount(), 1);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("long.pdf"));
    QPrinter& printer = w.frame.resultPrinter().printer();
    ToPdf(printer, pdf);
    QCOMPARE(ResultListPrintout(w.frame.resultView()).Print(printer), 1);
    // In drawing order, so each cell's lines stay together.
    QString text = PdfText(pdf, QStringLiteral("-raw"));
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    const QString full = Cell(w.frame, 0, 3).remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(text.contains(full), qPrintable(text));
  }

  void printGoesThroughThePrintDialog() {
    filetest::MusicNetwork net(60);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("dialog.pdf"));
    ToPdf(w.frame.resultPrinter().printer(), pdf);
    bool sawDialog = false;
    OnModal("QPrintDialog", [&](QWidget* dialog) {
      sawDialog = true;
      filetest::Screenshot(*dialog, "print-dialog");
      static_cast<QDialog*>(dialog)->accept();
    });
    QTest::keyClick(&w.frame.resultView(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(sawDialog);
    const QString text = PdfText(pdf);
    QVERIFY2(Pages(text).size() >= 2, qPrintable(text.left(500)));
    QVERIFY(text.contains(Cell(w.frame, 59, 0)));
  }

  void previewShowsThePages() {
    filetest::MusicNetwork net(150);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QPrinter& printer = w.frame.resultPrinter().printer();
    ToPdf(printer, QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    const int expected = ResultListPrintout(w.frame.resultView()).PageCount(printer);
    int shown = -1;
    OnModal("QPrintPreviewDialog", [&](QWidget* dialog) {
      auto* preview = dialog->findChild<QPrintPreviewWidget*>();
      // The preview lays out its pages once it is first painted.
      if (preview != nullptr) QTest::qWaitFor([&] { return preview->pageCount() > 0; }, 10000);
      shown = preview != nullptr ? preview->pageCount() : -2;
      dialog->resize(800, 700);
      QTest::qWaitFor([&] { return dialog->size() == QSize(800, 700); });
      filetest::Screenshot(*dialog, "print-preview");
      static_cast<QDialog*>(dialog)->reject();
    });
    w.frame.Command(ID_FILE_PRINT_PREVIEW)->trigger();
    QVERIFY(expected >= 3);
    QCOMPARE(shown, expected);
  }

  void printSetupOpensThePageSetup() {
    filetest::MusicNetwork net(0);
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, net.network());
    frame.show();
    bool sawDialog = false;
    OnModal("QPageSetupDialog", [&](QWidget* dialog) {
      sawDialog = true;
      static_cast<QDialog*>(dialog)->reject();
    });
    frame.Command(ID_FILE_PRINT_SETUP)->trigger();
    QVERIFY(sawDialog);
  }
};

int RunPrintTest(int argc, char** argv) {
  PrintTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "PrintTest.moc"
