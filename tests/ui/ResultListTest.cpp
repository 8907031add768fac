#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QPainter>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "FilledResultList.h"
#include "LanoramaTestNetwork.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CMainFrame.h"
#include "common/text/Text.h"
#include "lanorama/ui/FindInList.h"
#include "lanorama/ui/NameFilter.h"
#include "lanorama/ui/SelfDrawDelegate.h"
#include "tests/ui/Screenshot.h"

using namespace lan::lanorama;

namespace {

constexpr int kSearchTimeoutMs = 30000;

QString FindButtonText(CMainFrame& frame) {
  return qobject_cast<QToolButton*>(frame.Band(2)->widgetForAction(frame.Command(ID_FIND)))->text();
}

bool SearchDone(CMainFrame& frame) {
  return !frame.doc().searching() && !frame.resultView().refreshing();
}

// The button's text as shown, whatever its mnemonic.
QString FindButtonLabel(CMainFrame& frame) { return FindButtonText(frame).remove(QLatin1Char('&')); }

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
    // The arrow is on the column of the list's order, the way it goes.
    auto arrow = [&] { return std::pair(header->sortIndicatorSection(), header->sortIndicatorOrder()); };
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(arrow(), std::pair(0, Qt::AscendingOrder));  // the scheme's File Name
    click(2);  // Size
    QCOMPARE(Column(model, 2), QStringList({"150000000", "200000000", "300000000", "3000000000"}));
    QCOMPARE(arrow(), std::pair(2, Qt::AscendingOrder));
    click(2);
    QCOMPARE(Column(model, 2), QStringList({"3000000000", "300000000", "200000000", "150000000"}));
    QCOMPARE(arrow(), std::pair(2, Qt::DescendingOrder));
    Screenshot(w.frame, "result-list-sorted-by-size-descending");
    click(0);  // File Name, ascending again
    QCOMPARE(Column(model, 0), QStringList({"1999) Film", "Alien", "Brazil", "Matrix"}));
    QCOMPARE(arrow(), std::pair(0, Qt::AscendingOrder));
    // A column dragged elsewhere still sorts by what it shows.
    header->moveSection(2, 0);
    click(2);
    QCOMPARE(Column(model, 2), QStringList({"150000000", "200000000", "300000000", "3000000000"}));
    QCOMPARE(arrow(), std::pair(2, Qt::AscendingOrder));
  }

  void f5DuringASearchStopsItWithoutTakingAnotherScheme() {
    Window w;
    w.network.Hold();
    QTest::keyClick(&w.frame.resultView(), Qt::Key_F5);
    QTRY_VERIFY(w.network.waiting());
    QVERIFY(w.frame.doc().searching());
    QCOMPARE(FindButtonLabel(w.frame), QStringLiteral(" Stop"));
    QTRY_COMPARE(w.frame.statusText(), QStringLiteral("Retriving hosts' names. Please, wait..."));
    Screenshot(w.frame, "main-window-during-search");
    // Another scheme and F5 again: the search stops; neither the columns nor the scheme change.
    w.frame.schemeBox().setCurrentText(QStringLiteral("Film"));
    QTest::keyClick(&w.frame.resultView(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
    QVERIFY2(w.frame.statusText().startsWith(QStringLiteral("Search stopped. 0 files found in")),
             qPrintable(w.frame.statusText()));
    QCOMPARE(Headers(w.frame.resultView().model()), QStringList({"Share Name", "Host Name", "Comment"}));
    QCOMPARE(w.frame.doc().scheme().scheme().name, std::string("All Sharing"));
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
    // The network outlives the window, so that it can tell whether the search still used it.
    LanoramaTestNetwork network;
    network.LingerAfterStop();
    lan::MemorySettingsStore settings;
    auto frame = std::make_unique<CMainFrame>(settings, network);
    frame->show();
    network.Hold();
    frame->Command(ID_FIND)->trigger();
    QTRY_VERIFY(network.waiting());
    QVERIFY(frame->close());
    frame.reset();  // waits for the search, which the closing told to stop
    QVERIFY2(!network.inside(), "the window's end did not wait for its search");
  }

  // What an empty list paints: the hint below the header, centred, in the text colour on the
  // window colour. The result list paints the colour alone while a search runs; the download
  // view, which never holds anything, paints its hint whatever runs.
  void theEmptyListsPaintTheirHints() {
    Window w;
    auto painted = [](QAbstractScrollArea& list) {
      list.viewport()->repaint();
      return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto expected = [](QAbstractScrollArea& list, const QString& text) {
      QWidget* viewport = list.viewport();
      QImage image(viewport->size() * viewport->devicePixelRatio(), QImage::Format_RGB32);
      image.setDevicePixelRatio(viewport->devicePixelRatio());
      image.fill(list.palette().color(QPalette::Base));
      QPainter painter(&image);
      painter.setFont(viewport->font());
      painter.setPen(list.palette().color(QPalette::Text));
      painter.drawText(QRect(QPoint(0, 5), viewport->size()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                       text);
      return image;
    };
    CLanoramaView& results = w.frame.resultView();
    const QImage idle = painted(results);
    QVERIFY(idle != expected(results, QString()));  // there is something to see
    QCOMPARE(idle, expected(results, QStringLiteral("Press F5 to start searching")));
    Screenshot(w.frame, "main-window-empty-list");

    w.network.Hold();
    w.frame.Command(ID_FIND)->trigger();
    QTRY_VERIFY(w.network.waiting());
    QCOMPARE(painted(results), expected(results, QString()));
    w.frame.Command(ID_WINDOW_DOWNLOAD)->trigger();
    auto* downloads = qobject_cast<QAbstractScrollArea*>(w.frame.View(VIEW_DOWNLOADS));
    QVERIFY(downloads != nullptr && downloads->isVisible());
    QCOMPARE(painted(*downloads), expected(*downloads, QStringLiteral("Nothing to Copy")));
    Screenshot(w.frame, "main-window-download-view");
    w.network.Open();
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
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
    // Insert: mark, then the next row has the focus, and the highlight goes with it.
    QTest::keyClick(&view, Qt::Key_Insert);
    QVERIFY(marked(0));
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view.selectionModel()->selectedRows().value(0).row(), 1);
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
    QCOMPARE(view.selectionModel()->selectedRows().value(0).row(), 3);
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
    // The store grows only when a host is merged, and two hosts are: row by row would be five.
    QVERIFY2(inserts.size() <= 2, qPrintable(QString::number(inserts.size())));
    // And each refresh is one step, whatever it adds.
    FilledResultList list(QSize(900, 500));
    ResultListModel& listed = list.view().model();
    QSignalSpy grown(&listed, &QAbstractItemModel::rowsInserted);
    list.Add({"A.avi", "B.avi", "C.avi"});
    list.Publish();
    list.Add({"D.avi", "E.avi"});
    list.Publish();
    QCOMPARE(grown.size(), 2);
    QCOMPARE(grown[0].mid(1), QVariantList({0, 2}));
    QCOMPARE(grown[1].mid(1), QVariantList({3, 4}));
  }

  // While a search runs, hosts' records are merged between the rows shown, and a click on a
  // header re-sorts them: the selected rows and the focused one stay on their files.
  void selectionAndFocusStayOnTheirFiles_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QStringList>("added");  // merged, 5 MB each
    QTest::addColumn<QString>("then");       // what the list does next
    QTest::addColumn<QStringList>("selectedAfter");  // in list order
    const QStringList none;
    QTest::newRow("merged before them") << QStringList{"D.avi", "F.avi"} << "F.avi" << QStringList{"A.avi", "C.avi"}
                                        << "refresh" << QStringList{"D.avi", "F.avi"};
    QTest::newRow("merged between and after") << QStringList{"B.avi", "H.avi"} << "B.avi"
                                              << QStringList{"C.avi", "E.avi", "G.avi", "Z.avi"} << "refresh"
                                              << QStringList{"B.avi", "H.avi"};
    QTest::newRow("focused, nothing selected") << none << "H.avi" << QStringList{"A.avi", "C.avi", "E.avi"}
                                               << "refresh" << none;
    QTest::newRow("sorted by size") << QStringList{"B.avi", "D.avi"} << "D.avi" << none << "size"
                                    << QStringList{"D.avi", "B.avi"};
    QTest::newRow("sorted by size, then back") << QStringList{"B.avi", "D.avi"} << "D.avi" << none << "size size"
                                               << QStringList{"B.avi", "D.avi"};
    QTest::newRow("merged, then sorted by size") << QStringList{"D.avi", "F.avi"} << "D.avi"
                                                 << QStringList{"A.avi", "C.avi"} << "refresh size"
                                                 << QStringList{"F.avi", "D.avi"};
    QTest::newRow("filtered") << QStringList{"B.avi", "F.avi"} << "F.avi" << none << "filter:f"
                              << QStringList{"F.avi"};
    QTest::newRow("filtered, then merged") << QStringList{"D.avi", "F.avi"} << "F.avi"
                                           << QStringList{"A.avi", "C.avi"} << "filter:avi refresh"
                                           << QStringList{"D.avi", "F.avi"};
  }
  void selectionAndFocusStayOnTheirFiles() {
    QFETCH(QStringList, selected);
    QFETCH(QString, focused);
    QFETCH(QStringList, added);
    QFETCH(QString, then);
    QFETCH(QStringList, selectedAfter);
    FilledResultList list(QSize(900, 400));
    CLanoramaView& view = list.view();
    QAbstractItemModelTester tester(&view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // By name B D F H, by size H F D B.
    list.frame.doc().store().ClearResults();
    const char* const names[] = {"B.avi", "D.avi", "F.avi", "H.avi"};
    for (uint64_t i = 0; i < 4; ++i) list.Add({names[i]}, (4 - i) * 1'000'000);
    list.Publish();
    auto rowOf = [&](const QString& name) {
      for (int row = 0; row < view.model().rowCount(); ++row) {
        if (view.model().index(row, 0).data().toString() + ".avi" == name) return row;
      }
      return -1;
    };
    for (const QString& name : selected) {
      view.selectionModel()->select(view.model().index(rowOf(name), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    view.selectionModel()->setCurrentIndex(view.model().index(rowOf(focused), 0), QItemSelectionModel::NoUpdate);

    std::vector<std::string> adding;
    for (const QString& name : added) adding.push_back(name.toStdString());
    if (!adding.empty()) list.Add(adding, 5'000'000);
    for (const QString& step : then.split(' ')) {
      if (step == "refresh") list.Publish();
      if (step == "size") emit view.horizontalHeader()->sectionClicked(2);
      if (step.startsWith("filter:")) view.SetFilter(step.mid(7));
    }
    QCOMPARE(FilledResultList::Names({view.FocusedPath()}), QStringList{focused});
    QStringList selectedNow = FilledResultList::Names(view.SelectedPaths());
    if (selectedAfter.isEmpty()) QCOMPARE(selectedNow, QStringList{focused});  // the focused row alone
    else QCOMPARE(selectedNow, selectedAfter);
    QCOMPARE(view.currentIndex().row(), rowOf(focused));
  }

  // A focused row on the screen keeps its place there while rows come in above it; once the
  // user has scrolled it away, the list stays where the user left it.
  void theFocusedRowKeepsItsPlaceOnTheScreen() {
    FilledResultList list(QSize(700, 400));
    list.Fill(300);
    CLanoramaView& view = list.view();
    view.setFocus();
    view.verticalScrollBar()->setValue(100);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model().index(105, 1)).center());
    QCOMPARE(view.currentIndex().row(), 105);
    const int place = view.rowViewportPosition(105);
    const std::string focused = view.FocusedPath();
    std::vector<std::string> before;
    for (int i = 0; i < 50; ++i) before.push_back("A " + std::to_string(1000 + i) + ".avi");
    list.Add(before);
    list.Publish();
    QCOMPARE(view.FocusedPath(), focused);
    QCOMPARE(view.currentIndex().row(), 155);
    QCOMPARE(view.rowViewportPosition(155), place);
    QVERIFY(view.selectionModel()->isRowSelected(155, {}));

    view.verticalScrollBar()->setValue(250);  // the focused row is out of sight
    list.Add({"A 0.avi", "A 1.avi"});
    list.Publish();
    QCOMPARE(view.verticalScrollBar()->value(), 250);
    QCOMPARE(view.FocusedPath(), focused);
  }

  // Shift and Ctrl select several rows, and F8 gets them all in list order.
  void severalRowsAreSelectedWithShiftAndCtrl() {
    FilledResultList list(QSize(900, 400));
    list.Fill(6);
    CLanoramaView& view = list.view();
    QCOMPARE(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    auto clickRow = [&](int row, Qt::KeyboardModifiers modifiers) {
      QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(view.model().index(row, 1)).center());
    };
    clickRow(1, {});
    clickRow(3, Qt::ShiftModifier);
    QCOMPARE(FilledResultList::Names(view.SelectedPaths()),
             QStringList({"Film 00001.avi", "Film 00002.avi", "Film 00003.avi"}));
    clickRow(0, Qt::ControlModifier);
    QCOMPARE(FilledResultList::Names(view.SelectedPaths()),
             QStringList({"Film 00000.avi", "Film 00001.avi", "Film 00002.avi", "Film 00003.avi"}));
    QCOMPARE(FilledResultList::Names({view.FocusedPath()}), QStringList{"Film 00000.avi"});  // F7's
    clickRow(4, {});
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(FilledResultList::Names(view.SelectedPaths()), QStringList({"Film 00004.avi", "Film 00005.avi"}));
    // Nothing selected: the focused row.
    view.selectionModel()->clearSelection();
    QCOMPARE(FilledResultList::Names(view.SelectedPaths()), QStringList{"Film 00005.avi"});
    view.setCurrentIndex(QModelIndex());
    view.selectionModel()->clearSelection();
    QVERIFY(view.SelectedPaths().empty());
  }

  // A new search empties the store before the list has taken its rows away: until then no row
  // names a file, neither one of the old search nor one of the new.
  void rowsOfAnEmptiedStoreNameNoFile() {
    FilledResultList list(QSize(900, 400));
    list.Fill(4);
    CLanoramaView& view = list.view();
    view.setFocus();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model().index(1, 1)).center());
    QVERIFY(!view.FocusedPath().empty());
    ResultStore& store = list.frame.doc().store();
    store.ClearResults();
    list.Add({"New 1.avi", "New 2.avi", "New 3.avi", "New 4.avi"});  // the next search's first host
    QCOMPARE(view.model().rowCount(), 4);
    QCOMPARE(view.FocusedPath(), std::string());
    QVERIFY(view.SelectedPaths().empty());
    QCOMPARE(view.model().index(1, 0).data(), QVariant());
    QTest::keyClick(&view, Qt::Key_Insert);
    QTest::keyClick(&view, Qt::Key_Space);
    view.FindNext("New", FIND_DOWN);
    view.SetFilter(QStringLiteral("new"));
    view.SetFilter(QString());
    bool anyMarked = false;
    store.Read([&](const std::vector<FoundFile*>& records) {
      for (const FoundFile* r : records) anyMarked = anyMarked || r->marked != 0;
    });
    QVERIFY(!anyMarked);
    list.Publish();
    QCOMPARE(view.model().index(0, 0).data().toString(), QStringLiteral("New 1"));
    QVERIFY(view.SelectedPaths().empty() || view.FocusedPath().find("New") != std::string::npos);
  }

  // Keys move the focus and the selection together; Home and End go to the first and last row.
  void keysCarryTheSelectionWithTheFocus_data() {
    QTest::addColumn<QString>("keys");  // from row 2 of 40, one row selected
    QTest::addColumn<int>("focused");
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("Down, Down") << "Down,Down" << 4 << QList<int>{4};
    QTest::newRow("Up") << "Up" << 1 << QList<int>{1};
    QTest::newRow("End") << "End" << 39 << QList<int>{39};
    QTest::newRow("End, Home") << "End,Home" << 0 << QList<int>{0};
    QTest::newRow("Ctrl+End, Ctrl+Home") << "Ctrl+End,Ctrl+Home" << 0 << QList<int>{0};
    QTest::newRow("Shift+End") << "Down,Shift+End" << 39 << [] { QList<int> r; for (int i = 3; i < 40; ++i) r << i; return r; }();
    QTest::newRow("Shift+Down twice") << "Shift+Down,Shift+Down" << 4 << QList<int>{2, 3, 4};
    QTest::newRow("Shift+Home") << "Shift+Home" << 0 << QList<int>{0, 1, 2};
    QTest::newRow("Ctrl+Down: the focus alone") << "Ctrl+Down" << 3 << QList<int>{2};
    QTest::newRow("Insert, Insert") << "Ins,Ins" << 4 << QList<int>{4};
    QTest::newRow("End, Insert: stays on the last row") << "End,Ins" << 39 << QList<int>{39};
    QTest::newRow("Right: no other row") << "Right" << 2 << QList<int>{2};
  }
  void keysCarryTheSelectionWithTheFocus() {
    QFETCH(QString, keys);
    QFETCH(int, focused);
    QFETCH(QList<int>, selected);
    FilledResultList list(QSize(900, 400));
    list.Fill(40);
    CLanoramaView& view = list.view();
    view.setFocus();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model().index(2, 1)).center());
    for (const QString& key : keys.split(',')) {
      const QKeyCombination combination = QKeySequence(key)[0];
      QTest::keyClick(&view, combination.key(), combination.keyboardModifiers());
    }
    QCOMPARE(view.currentIndex().row(), focused);
    QList<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows()) rows << index.row();
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, selected);
    QVERIFY(view.viewport()->rect().intersects(view.visualRect(view.currentIndex())));
  }

  // The focused row is framed across every column; in SelfDraw the selected rows keep the
  // highlight while the list has the focus, a marked one in dark red, and odd rows are shaded.
  void theFocusedRowIsFramedWholeAndSelectedRowsStayHighlighted() {
    FilledResultList list(QSize(900, 300), "SelfDraw");
    list.Fill(6);
    CLanoramaView& view = list.view();
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    view.model().ToggleMark(2);
    view.model().ToggleMark(4);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model().index(1, 1)).center());
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);  // rows 1 and 2 selected
    QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);  // the focus alone on row 3
    QCOMPARE(view.currentIndex().row(), 3);
    const QImage picture = view.viewport()->grab().toImage();
    const QPalette palette = view.palette();
    // Right of the texts, inside each row.
    auto colourOf = [&](int row) {
      const int y = view.rowViewportPosition(row) + view.rowHeight(row) / 2;
      return QColor(picture.pixel(view.viewport()->width() - 8, y));
    };
    QCOMPARE(colourOf(1), palette.color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(colourOf(2), SelfDrawDelegate::MarkedHighlight());
    QCOMPARE(colourOf(4), palette.color(QPalette::Base));  // marked: red text, plain ground
    QCOMPARE(colourOf(5), SelfDrawDelegate::ShadedRowColor(palette.color(QPalette::Base)));
    // The frame: from the first pixel of the row to the last column's end.
    const int top = view.rowViewportPosition(3);
    const int right = std::min(view.viewport()->width(), view.horizontalHeader()->length()) - 1;
    const QColor frame = palette.color(QPalette::Highlight);
    for (QPoint at : {QPoint(0, top + 4), QPoint(right, top + 4), QPoint(right / 2, top),
                      QPoint(right - 3, top + view.rowHeight(3) - 1)}) {
      QVERIFY2(QColor(picture.pixel(at)) == frame, qPrintable(QStringLiteral("(%1, %2)").arg(at.x()).arg(at.y())));
    }
    Screenshot(list.frame, "result-list-selfdraw-selection-and-focus");
  }

  // The filter shows the rows whose name holds every word, whatever the case (Cyrillic too);
  // the folders above a file do not count.
  void theFilterShowsTheNamesHoldingEveryWord_data() {
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("shown");
    const QStringList all = {"The Matrix.avi", "MATRIX Reloaded.mkv", "Фильм ЁЖИК.avi", "ёжик в тумане.mkv",
                             "Other.avi", "Кино"};
    QTest::newRow("none") << "" << all;
    QTest::newRow("blanks") << "   " << all;
    QTest::newRow("a word, any case") << "matrix" << QStringList{"The Matrix.avi", "MATRIX Reloaded.mkv"};
    QTest::newRow("two words") << "MATRIX  reloaded" << QStringList{"MATRIX Reloaded.mkv"};
    QTest::newRow("words in any order") << "reloaded matrix" << QStringList{"MATRIX Reloaded.mkv"};
    QTest::newRow("Cyrillic, both cases") << "ёжик" << QStringList{"Фильм ЁЖИК.avi", "ёжик в тумане.mkv"};
    QTest::newRow("Cyrillic capitals") << "ФИЛЬМ" << QStringList{"Фильм ЁЖИК.avi"};
    QTest::newRow("a share's name") << "кино" << QStringList{"Кино"};
    QTest::newRow("the extension") << ".MKV" << QStringList{"MATRIX Reloaded.mkv", "ёжик в тумане.mkv"};
    QTest::newRow("not the folder") << "films" << QStringList{};
    QTest::newRow("no name holds both") << "matrix ёжик" << QStringList{};
  }
  void theFilterShowsTheNamesHoldingEveryWord() {
    QFETCH(QString, words);
    QFETCH(QStringList, shown);
    FilledResultList list(QSize(900, 300));
    CLanoramaView& view = list.view();
    QAbstractItemModelTester tester(&view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    ResultStore& store = list.frame.doc().store();
    store.ClearResults();
    list.Add({"The Matrix.avi", "MATRIX Reloaded.mkv", "Фильм ЁЖИК.avi", "ёжик в тумане.mkv"});
    store.MergeSorted({MakeFileRecord(store.pool(), "\\\\FILMBOX\\matrix\\Other.avi", 1, 0),
                       MakeShareRecord(store.pool(), "\\\\FILMBOX\\Кино", "films")});
    list.Publish();
    QSignalSpy changes(&view, &CLanoramaView::shownRowsChanged);
    view.SetFilter(words);
    QStringList names;
    for (int row = 0; row < view.model().rowCount(); ++row) names << FilledResultList::Names({view.model().PathOf(row)});
    names.sort();
    shown.sort();
    QCOMPARE(names, shown);
    QCOMPARE(view.shownRows(), size_t(shown.size()));
    QCOMPARE(view.foundRows(), size_t(6));
    QCOMPARE(changes.size(), shown.size() == 6 ? 0 : 1);
  }

  // The filter holds while a search adds rows and for the next search; typing on narrows the
  // rows shown as a fresh filter would, and the selection stays on its files throughout.
  void theFilterHoldsWhileRowsComeIn() {
    FilledResultList list(QSize(900, 300));
    CLanoramaView& view = list.view();
    QAbstractItemModelTester tester(&view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.frame.doc().store().ClearResults();
    list.Add({"Alien.avi", "Matrix.avi", "Brazil.avi"});
    list.Publish();
    QSignalSpy changes(&view, &CLanoramaView::shownRowsChanged);
    view.SetFilter(QStringLiteral("ma"));
    QCOMPARE(view.shownRows(), size_t(1));
    QCOMPARE(changes.size(), 1);
    view.setCurrentIndex(view.model().index(0, 0));
    list.Add({"Matrix Reloaded.avi", "Casablanca.avi", "Amadeus.avi"});
    list.Publish();
    QCOMPARE(view.shownRows(), size_t(3));  // Amadeus, Matrix, Matrix Reloaded
    QCOMPARE(view.foundRows(), size_t(6));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(FilledResultList::Names(view.SelectedPaths()), QStringList{"Matrix.avi"});
    // Typing on: the rows a filter of the whole text would show.
    for (const char* typed : {"mat", "matr", "matrix r", "matrix", "m", "ma", ""}) {
      view.SetFilter(QString::fromUtf8(typed));
      QStringList shownNow;
      for (int row = 0; row < view.model().rowCount(); ++row) shownNow << FilledResultList::Names({view.model().PathOf(row)});
      QStringList expected;
      for (const char* name : {"Alien.avi", "Amadeus.avi", "Brazil.avi", "Casablanca.avi", "Matrix Reloaded.avi", "Matrix.avi"}) {
        bool all = true;
        for (const QString& word : QString::fromUtf8(typed).split(' ', Qt::SkipEmptyParts)) {
          all = all && QString::fromUtf8(name).contains(word, Qt::CaseInsensitive);
        }
        if (all) expected << QString::fromUtf8(name);
      }
      shownNow.sort();
      QCOMPARE(shownNow, expected);
      if (shownNow.contains("Matrix.avi")) QCOMPARE(FilledResultList::Names({view.FocusedPath()}), QStringList{"Matrix.avi"});
    }
    view.SetFilter(QStringLiteral("matrix"));
    Screenshot(list.frame, "result-list-filtered");
    // The next search: the same filter over its rows.
    list.frame.doc().store().ClearResults();
    view.StartRefresh();
    view.StopRefresh();
    QCOMPARE(view.shownRows(), size_t(0));
    list.Add({"Matrix Revolutions.avi", "Solaris.avi"});
    list.Publish();
    QCOMPARE(view.filter(), QStringLiteral("matrix"));
    QCOMPARE(view.shownRows(), size_t(1));
    QCOMPARE(view.foundRows(), size_t(2));
  }

  // Names are lower-cased without ICU where they are Latin or Russian: as ICU would.
  void namesFoldAsIcuLowersThem_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Latin") << "The MATRIX (1999) [x264].AVI";
    QTest::newRow("Russian capitals") << "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    QTest::newRow("Russian small letters") << "абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
    QTest::newRow("Ukrainian, Serbian, Belarusian") << "ЄІЇҐЂЃЅЈЉЊЋЌЍЎЏЀ єіїґђѓѕјљњћќѝўџѐ";
    QTest::newRow("old Cyrillic") << "ѠѡѢѣ Фильм";
    QTest::newRow("Greek") << "ΣΊΣΥΦΟΣ";
    QTest::newRow("German") << "STRAẞE Straße";
    QTest::newRow("a cut sequence") << QString::fromUtf8("Фильм\xD0");
  }
  void namesFoldAsIcuLowersThem() {
    QFETCH(QString, name);
    const std::string utf8 = name.toStdString();
    QCOMPARE(QString::fromStdString(NameFilter::Fold(utf8)), QString::fromStdString(lan::ToLowerUtf8(utf8)));
  }
};

int RunResultListTest(int argc, char** argv) {
  ResultListTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ResultListTest.moc"
