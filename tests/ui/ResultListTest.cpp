#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QLabel>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "LanoramaTestNetwork.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CMainFrame.h"
#include "lanorama/ui/SelfDrawDelegate.h"
#include "tests/ui/Screenshot.h"

using namespace lan::lanorama;

namespace {

constexpr int kSearchTimeoutMs = 30000;

QString FindButtonText(CMainFrame& frame) {
  return qobject_cast<QToolButton*>(frame.Band(2)->widgetForAction(frame.Command(ID_FIND)))->text();
}

bool SearchDone(CMainFrame& frame) {
  return !frame.doc().searching() && !frame.resultView().refreshing() &&
         FindButtonText(frame) == QStringLiteral(" &Find");
}

QStringList Column(ResultListModel& model, int column) {
  QStringList cells;
  for (int row = 0; row < model.rowCount(); ++row) cells << model.index(row, column).data().toString();
  return cells;
}

QStringList Headers(ResultListModel& model) {
  QStringList headers;
  for (int i = 0; i < model.columnCount(); ++i) headers << model.headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
  return headers;
}

// "Search complete. %d files found in %d sec. Last refresh time is %s" -> the count.
int CompletedCount(const QString& status) {
  static const QRegularExpression re(
      QStringLiteral("^Search complete\\. (\\d+) files found in \\d+ sec\\. Last refresh time is .+$"));
  const auto match = re.match(status);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

struct WindowSettings {
  lan::MemorySettingsStore settings;
  explicit WindowSettings(const char* showGrig) {
    if (showGrig != nullptr) settings.WriteString(kSettingsKey, "ShowGrig", showGrig);
  }
};

struct Window : WindowSettings {
  LanoramaTestNetwork network;
  CMainFrame frame{settings, network};
  QAbstractItemModelTester tester{&frame.resultView().model(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest};
  explicit Window(const char* showGrig = nullptr) : WindowSettings(showGrig) {
    frame.resize(900, 500);
    frame.show();
    frame.activateWindow();
    // Keys reach the window's commands only while it is the active window.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
  }
};

}  // namespace

class ResultListTest : public QObject {
  Q_OBJECT
 private slots:
  void f5SearchesAndTheListHoldsWhatTheStatusLineCounts() {
    Window w;
    QTest::keyClick(&w.frame.resultView(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
    ResultListModel& model = w.frame.resultView().model();
    QCOMPARE(CompletedCount(w.frame.statusText()), 5);  // films, music, video, mp3, docs
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(Headers(model), QStringList({"Share Name", "Host Name", "Comment"}));
    QCOMPARE(Column(model, 0), QStringList({"docs", "films", "mp3", "music", "video"}));
    QCOMPARE(Column(model, 1), QStringList({"MUSICBOX", "FILMBOX", "MUSICBOX", "FILMBOX", "MUSICBOX"}));
    Screenshot(w.frame, "main-window-after-search");
  }

  // What a screen reader gets through the accessibility tree: the status line, the scheme box's
  // choice, and every row's cells as the list shows them.
  void theAccessibilityTreeReadsStatusSchemeAndRows() {
    Window w;
    QTest::keyClick(&w.frame.resultView(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
    auto* pane = w.frame.findChild<QLabel*>(QStringLiteral("status pane"));
    QVERIFY(pane != nullptr);
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(pane);
    QVERIFY(status != nullptr);
    QCOMPARE(status->text(QAccessible::Name), w.frame.statusText());
    QAccessibleInterface* scheme = QAccessible::queryAccessibleInterface(&w.frame.schemeBox());
    QVERIFY(scheme != nullptr);
    // (Its label is the widget's accessible name; on Linux Qt speaks the choice as the name too.)
    QCOMPARE(scheme->text(QAccessible::Value), QStringLiteral("All Sharing"));

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&w.frame.resultView());
    QVERIFY(list != nullptr);
    QCOMPARE(list->role(), QAccessible::Table);
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table != nullptr);
    ResultListModel& model = w.frame.resultView().model();
    QCOMPARE(table->rowCount(), model.rowCount());
    QCOMPARE(table->columnCount(), model.columnCount());
    QCOMPARE(table->columnDescription(0), QStringLiteral("Share Name"));
    for (int row = 0; row < model.rowCount(); ++row) {
      for (int column = 0; column < model.columnCount(); ++column) {
        QAccessibleInterface* cell = table->cellAt(row, column);
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->text(QAccessible::Name), model.index(row, column).data().toString());
      }
    }
  }

  void theSchemeChangesTheColumnsOnlyAtF5() {
    Window w;
    QTest::keyClick(&w.frame.resultView(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
    ResultListModel& model = w.frame.resultView().model();
    w.frame.schemeBox().setCurrentText(QStringLiteral("Film"));
    QCOMPARE(Headers(model), QStringList({"Share Name", "Host Name", "Comment"}));
    QCOMPARE(model.rowCount(), 5);
    w.frame.Command(ID_FIND)->trigger();
    // The columns change and the list empties at once, before any result is in.
    QCOMPARE(Headers(model), QStringList({"File Name", "Last Folder", "Size", "Full Name"}));
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
    QCOMPARE(CompletedCount(w.frame.statusText()), model.rowCount());
    // In file-name order; the small file is no film, the music share is not entered.
    QCOMPARE(Column(model, 0), QStringList({"1999) Film", "Alien", "Brazil", "Matrix"}));
    QCOMPARE(Column(model, 1), QStringList({"Series", "films", "video", "films"}));
    QCOMPARE(Column(model, 2),
             QStringList({"3000000000", "150000000", "200000000", "300000000"}));
    QCOMPARE(Column(model, 3)[3], QStringLiteral("\\\\FILMBOX\\films\\__Matrix.avi"));
    QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
  }

  void headerClicksSortAndReverse() {
    Window w;
    w.frame.schemeBox().setCurrentText(QStringLiteral("Film"));
    w.frame.Command(ID_FIND)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
    ResultListModel& model = w.frame.resultView().model();
    QHeaderView* header = w.frame.resultView().horizontalHeader();
    auto click = [&](int section) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    click(2);  // Size
    QCOMPARE(Column(model, 2), QStringList({"150000000", "200000000", "300000000", "3000000000"}));
    click(2);
    QCOMPARE(Column(model, 2), QStringList({"3000000000", "300000000", "200000000", "150000000"}));
    click(0);  // File Name, ascending again
    QCOMPARE(Column(model, 0), QStringList({"1999) Film", "Alien", "Brazil", "Matrix"}));
    // A column dragged elsewhere still sorts by what it shows.
    header->moveSection(2, 0);
    click(2);
    QCOMPARE(Column(model, 2), QStringList({"150000000", "200000000", "300000000", "3000000000"}));
  }

  void f5DuringASearchDoesNothing() {
    Window w;
    w.network.Hold();
    QTest::keyClick(&w.frame.resultView(), Qt::Key_F5);
    QTRY_VERIFY(w.network.waiting());
    QVERIFY(w.frame.doc().searching());
    QCOMPARE(FindButtonText(w.frame), QStringLiteral(" &Stop"));
    QTRY_COMPARE(w.frame.statusText(), QStringLiteral("Retriving hosts' names. Please, wait..."));
    // Another scheme and F5 again: neither the columns nor the search change.
    w.frame.schemeBox().setCurrentText(QStringLiteral("Film"));
    QTest::keyClick(&w.frame.resultView(), Qt::Key_F5);
    QTest::keyClick(&w.frame.resultView(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(Headers(w.frame.resultView().model()), QStringList({"Share Name", "Host Name", "Comment"}));
    QCOMPARE(w.frame.doc().scheme().scheme().name, std::string("All Sharing"));
    Screenshot(w.frame, "main-window-during-search");
    w.network.Open();
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
    QCOMPARE(CompletedCount(w.frame.statusText()), 5);
  }

  void f5WithTheDownloadViewShownSearchesIntoTheHiddenList() {
    Window w;
    w.frame.Command(ID_WINDOW_DOWNLOAD)->trigger();
    w.frame.schemeBox().setCurrentText(QStringLiteral("Film"));
    QTest::keyClick(w.frame.View(VIEW_DOWNLOADS), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
    QCOMPARE(w.frame.shownView(), int(VIEW_DOWNLOADS));
    w.frame.Command(ID_WINDOW_FILE_LIST)->trigger();
    QCOMPARE(Headers(w.frame.resultView().model()).value(0), QStringLiteral("File Name"));
    QCOMPARE(w.frame.resultView().model().rowCount(), 4);
    QCOMPARE(CompletedCount(w.frame.statusText()), 4);
  }

  void closingDuringASearchEndsIt() {
    auto w = std::make_unique<Window>();
    w->network.Hold();
    w->frame.Command(ID_FIND)->trigger();
    QTRY_VERIFY(w->network.waiting());
    QVERIFY(w->frame.close());
    w.reset();  // waits for the search, which the closing told to stop
  }

  void theStretchColumnTakesTheRestOfTheWidth() {
    Window w;
    CLanoramaView& view = w.frame.resultView();
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    const int share = view.columnWidth(0), host = view.columnWidth(1);
    QCOMPARE(share, 180);
    QCOMPARE(host, 100);
    QCOMPARE(view.columnWidth(2), view.viewport()->width() - share - host - 1);
    w.frame.resize(1100, 500);
    QTRY_COMPARE(view.columnWidth(2), view.viewport()->width() - share - host - 1);
    QCOMPARE(view.columnWidth(0), share);
    // Columns wider than the list: the stretch column keeps its width.
    view.setColumnWidth(0, 2000);
    const int comment = view.columnWidth(2);
    w.frame.resize(1000, 500);
    QTRY_COMPARE(view.viewport()->width() < 2000, true);
    QCOMPARE(view.columnWidth(2), comment);
  }

  void spaceAndInsertMarkRowsShownInRedInSelfDraw() {
    Window w("SelfDraw");
    w.frame.schemeBox().setCurrentText(QStringLiteral("Film"));
    w.frame.Command(ID_FIND)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
    CLanoramaView& view = w.frame.resultView();
    ResultListModel& model = view.model();
    auto marked = [&](int row) { return model.index(row, 0).data(ResultListModel::MarkedRole).toBool(); };
    view.setFocus();
    view.setCurrentIndex(model.index(0, 0));
    QTest::keyClick(&view, Qt::Key_Space);
    QVERIFY(marked(0));
    QTest::keyClick(&view, Qt::Key_Space);
    QVERIFY(!marked(0));
    // Insert: mark, then the next row has the focus; the selection stays where it was.
    QTest::keyClick(&view, Qt::Key_Insert);
    QVERIFY(marked(0));
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(view.selectionModel()->selectedRows().value(0).row(), 0);
    QTest::keyClick(&view, Qt::Key_Insert);
    QVERIFY(marked(1));
    // On the last row the focus stays.
    view.setCurrentIndex(model.index(3, 0));
    QTest::keyClick(&view, Qt::Key_Insert);
    QVERIFY(marked(3));
    QCOMPARE(view.currentIndex().row(), 3);
    QTest::keyClick(&view, Qt::Key_Insert);
    QVERIFY(!marked(3));
    QCOMPARE(view.currentIndex().row(), 3);
    // A new search forgets the marks with the records.
    view.clearFocus();
    Screenshot(w.frame, "main-window-selfdraw");
    w.frame.Command(ID_FIND)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
    QVERIFY(!marked(0) && !marked(1));
  }

  void shadedRowColour_data() {
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("shaded");
    QTest::newRow("white") << QColor(255, 255, 255) << QColor(245, 245, 245);
    QTest::newRow("light") << QColor(240, 230, 220) << QColor(230, 220, 210);
    QTest::newRow("dark, no wrap below black") << QColor(5, 20, 0) << QColor(0, 10, 0);
  }
  void shadedRowColour() {
    QFETCH(QColor, window);
    QFETCH(QColor, shaded);
    QCOMPARE(SelfDrawDelegate::ShadedRowColor(window), shaded);
  }

  void publishingGrowsTheRowsInOneStep() {
    Window w;
    ResultListModel& model = w.frame.resultView().model();
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    w.frame.Command(ID_FIND)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
    QVERIFY(!inserts.isEmpty());
    int rows = 0;
    for (const auto& insert : inserts) rows += insert[2].toInt() - insert[1].toInt() + 1;
    QCOMPARE(rows, model.rowCount());
    QVERIFY(inserts.size() <= rows);
  }
};

int RunResultListTest(int argc, char** argv) {
  ResultListTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ResultListTest.moc"
