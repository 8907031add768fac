#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "DialogWatch.h"
#include "LanoramaTestNetwork.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/engine/UserSchemes.h"
#include "lanorama/ui/CMainFrame.h"
#include "tests/ui/Screenshot.h"

using namespace lan::lanorama;

namespace {

QString ButtonText(QToolBar* bar, int command, CMainFrame& frame) {
  auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(frame.Command(command)));
  return button != nullptr ? button->text() : QStringLiteral("<no button>");
}


}  // namespace

class MainFrameTest : public QObject {
  Q_OBJECT
 private slots:
  void firstStart() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(frame.windowTitle(), QStringLiteral("LAN File Search and Copy [beta 9]"));
    QCOMPARE(frame.statusText(), QStringLiteral("Press F5 to Start Searching"));
    QCOMPARE(frame.schemeBox().currentText(), QStringLiteral("All Sharing"));
    // The seven built-in schemes, then the user's (the shipped ones until the user saves any).
    QCOMPARE(frame.schemeBox().count(), 11);
    QCOMPARE(frame.schemeBox().itemText(6), QStringLiteral("Book Sharing"));
    QCOMPARE(frame.schemeBox().itemText(7), QStringLiteral("Video"));
    QCOMPARE(frame.resultView().gridMode(), GridMode::Plain);
    QVERIFY(!frame.toolbarsLocked());
    // Share columns for "All Sharing", before any search.
    QCOMPARE(frame.resultView().model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Share Name"));
    QVERIFY(settings.HasKey("Software\\QV\\Lanorama\\Settings"));
    Screenshot(frame, "main-window-empty");
  }

  void theUsersSchemesJoinTheBoxAndTheLastOneIsChosen() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    Scheme anime;
    anime.listKind = LIST_FILES;
    anime.flags = SCHEME_EXTENSIONS;
    anime.name = "Anime";
    anime.extensions = "mkv\t";
    QVERIFY(WriteUserSchemes(settings, {anime}));
    settings.CreateKey(kSettingsKey);
    settings.WriteString(kSettingsKey, "LastShemeName", "Anime");
    CMainFrame frame(settings, network);
    QCOMPARE(frame.schemeBox().count(), 8);
    QCOMPARE(frame.schemeBox().currentText(), QStringLiteral("Anime"));
    QCOMPARE(frame.doc().scheme().scheme().name, std::string("Anime"));

    // Options stored others: the box shows them and keeps the choice while it is still there.
    Scheme series = anime;
    series.name = "Series";
    QVERIFY(WriteUserSchemes(settings, {series, anime}));
    frame.TakeUserSchemes();
    QCOMPARE(frame.schemeBox().count(), 9);
    QCOMPARE(frame.schemeBox().itemText(7), QStringLiteral("Series"));
    QCOMPARE(frame.schemeBox().currentText(), QStringLiteral("Anime"));
    QVERIFY(WriteUserSchemes(settings, {}));
    frame.TakeUserSchemes();
    QCOMPARE(frame.schemeBox().count(), 7);
    QCOMPARE(frame.schemeBox().currentText(), QStringLiteral("All Sharing"));
  }

  void bandsAreRowsOfTheirOwnWithTheirButtons() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    const char* names[] = {"Menu Bar", "Tool Bar", "Address Bar", "Switch Bar"};
    const int ids[] = {BAR_MENU, BAR_TOOL, BAR_ADDRESS, BAR_SWITCH};
    for (int i = 0; i < 4; ++i) {
      QToolBar* band = frame.Band(i);
      QCOMPARE(band->windowTitle(), QString::fromUtf8(names[i]));
      QCOMPARE(frame.findChild<QToolBar*>(QString::number(ids[i])), band);
      if (i > 0) QVERIFY(frame.toolBarBreak(band));
      if (i > 0) QVERIFY(band->y() > frame.Band(i - 1)->y());
    }
    QCOMPARE(frame.Band(1)->actions().size(), 4);
    QCOMPARE(frame.Band(1)->actions()[3], frame.Command(ID_TOTAL_COMMANDER));
    QCOMPARE(ButtonText(frame.Band(2), ID_VIEW_OPTIONS, frame), QStringLiteral("&Sheme:"));
    // No letter of the bar's buttons is one of the menu bar's: Alt+F opens the File menu.
    QCOMPARE(ButtonText(frame.Band(2), ID_FIND, frame), QStringLiteral(" Find"));
    QCOMPARE(ButtonText(frame.Band(3), ID_WINDOW_FILE_LIST, frame), QStringLiteral(" File &List"));
    QCOMPARE(ButtonText(frame.Band(3), ID_WINDOW_DOWNLOAD, frame), QStringLiteral(" &Download"));
    auto* combo = frame.findChild<QComboBox*>(QStringLiteral("2000"));
    QVERIFY(combo != nullptr);
    QVERIFY(combo->width() >= 100);
    QCOMPARE(combo->parentWidget(), frame.Band(2));
  }

  void commands_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("menuText");
    QTest::addColumn<QString>("keys");
    QTest::newRow("New search") << int(ID_FILE_NEW) << "&New search\tCtrl+N" << "Ctrl+N";
    QTest::newRow("Open") << int(ID_FILE_OPEN) << "&Open...\tCtrl+O" << "Ctrl+O";
    QTest::newRow("Save") << int(ID_FILE_SAVE) << "&Save\tCtrl+S" << "Ctrl+S";
    QTest::newRow("Print") << int(ID_FILE_PRINT) << "&Print...\tCtrl+P" << "Ctrl+P";
    QTest::newRow("Print Preview") << int(ID_FILE_PRINT_PREVIEW) << "Print Pre&view" << "";
    QTest::newRow("Print Setup") << int(ID_FILE_PRINT_SETUP) << "P&rint Setup..." << "";
    QTest::newRow("Exit") << int(ID_APP_EXIT) << "E&xit" << "";
    QTest::newRow("Search in List") << int(ID_SEARCH_IN_LIST) << "Search in List\tCtrl+F" << "Ctrl+F";
    QTest::newRow("Tool Bar") << int(ID_VIEW_TOOLBAR) << "&Tool Bar" << "";
    QTest::newRow("Address Bar") << int(ID_VIEW_ADDRESS_BAR) << "&Address Bar" << "";
    QTest::newRow("Switch Bar") << int(ID_VIEW_SWITCH_BAR) << "S&witch Bar" << "";
    QTest::newRow("Status Bar") << int(ID_VIEW_STATUS_BAR) << "&Status Bar" << "";
    QTest::newRow("Lock Toolbars") << int(ID_VIEW_LOCK_TOOLBARS) << "Loc&k Toolbars" << "";
    QTest::newRow("Options, F9 not bound") << int(ID_VIEW_OPTIONS) << "&Options\tF9" << "";
    QTest::newRow("Find now") << int(ID_FIND) << "Find now\tF5" << "F5, Ctrl+R";
    QTest::newRow("Blockmule") << int(ID_BLOCKMULE) << "&Tinkerby Blockmule\tF7" << "F7";
    QTest::newRow("Fetchwise") << int(ID_FETCHWISE) << "&Sorrelby Fetchwise\tF8" << "F8";
    QTest::newRow("Total Commander") << int(ID_TOTAL_COMMANDER) << "Total &Commander\tF4" << "F4";
    QTest::newRow("File List") << int(ID_WINDOW_FILE_LIST) << "&File List" << "";
    QTest::newRow("Download") << int(ID_WINDOW_DOWNLOAD) << "&Download" << "";
    QTest::newRow("next view") << int(ID_NEXT_VIEW) << "" << "Ctrl+Tab";
    QTest::newRow("About") << int(ID_APP_ABOUT) << "&About ...\tF1" << "F1";
    QTest::newRow("unhandled copy") << int(ID_EDIT_COPY) << "" << "Ctrl+C, Ctrl+Ins";
    QTest::newRow("unhandled paste") << int(ID_EDIT_PASTE) << "" << "Ctrl+V, Shift+Ins";
    QTest::newRow("unhandled cut") << int(ID_EDIT_CUT) << "" << "Ctrl+X, Shift+Del";
    QTest::newRow("unhandled undo") << int(ID_EDIT_UNDO) << "" << "Ctrl+Z, Alt+Backspace";
    QTest::newRow("unhandled F6") << int(ID_NEXT_PANE) << "" << "F6";
    QTest::newRow("unhandled Shift+F6") << int(ID_PREV_PANE) << "" << "Shift+F6";
    QTest::newRow("mark") << int(ID_MARK) << "" << "Ins";
    QTest::newRow("unhandled Ctrl+D") << int(ID_UNUSED_CTRL_D) << "" << "Ctrl+D";
  }
  void commands() {
    QFETCH(int, id);
    QFETCH(QString, menuText);
    QFETCH(QString, keys);
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    QAction* action = frame.Command(id);
    QVERIFY(action != nullptr);
    QCOMPARE(action->objectName(), QString::number(id));
    // The menu shows the item's text and its key; the text alone is its name.
    QVERIFY(!action->text().contains(QLatin1Char('\t')));
    const QString shown = action->shortcut().isEmpty() || action->text().isEmpty() ? action->text()
                                                       : action->text() + "\t" + action->shortcut().toString();
    QCOMPARE(shown, menuText);
    // Keys the window takes wherever its focus is (a key only shown is not one of them).
    QStringList bound;
    if (action->shortcutContext() == Qt::WindowShortcut) {
      for (const QKeySequence& k : action->shortcuts()) bound << k.toString();
    }
    QCOMPARE(bound.join(QStringLiteral(", ")), keys);
  }

  void menusInOrderWithDisabledViewStyles() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    auto* menuBar = frame.findChild<QMenuBar*>();
    QStringList titles;
    for (QAction* a : menuBar->actions()) titles << a->text();
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}));
    for (int id : {ID_VIEW_LARGEICON, ID_VIEW_SMALLICON, ID_VIEW_LIST, ID_VIEW_DETAILS}) {
      QVERIFY(!frame.Command(id)->isEnabled());
    }
    QMenu* file = menuBar->actions()[0]->menu();
    QStringList fileItems;
    for (QAction* a : file->actions()) if (!a->isSeparator()) fileItems << a->text();
    QCOMPARE(fileItems, QStringList({"&New search", "&Open...", "&Save",
                                     "Save &As", "&Print...", "Print Pre&view",
                                     "P&rint Setup...", "Recent File", "E&xit"}));
  }

  void lockToolbarsTwiceReturnsEveryBand() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    QAction* lock = frame.Command(ID_VIEW_LOCK_TOOLBARS);
    lock->trigger();
    QVERIFY(frame.toolbarsLocked());
    QVERIFY(lock->isChecked());
    for (int i = 0; i < 4; ++i) QVERIFY(!frame.Band(i)->isMovable());
    lock->trigger();
    QVERIFY(!lock->isChecked());
    for (int i = 0; i < 4; ++i) QVERIFY(frame.Band(i)->isMovable());
  }

  void barsShowAndHideFromTheViewMenu() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    frame.Command(ID_VIEW_ADDRESS_BAR)->trigger();
    QVERIFY(frame.Band(2)->isHidden());
    frame.Command(ID_VIEW_ADDRESS_BAR)->trigger();
    QVERIFY(!frame.Band(2)->isHidden());
    frame.Command(ID_VIEW_STATUS_BAR)->trigger();
    QVERIFY(frame.statusBar()->isHidden());
  }

  void ctrlTabTwiceReturnsToTheResultList() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(frame.View(VIEW_DOWNLOADS), nullptr);  // made on the first switch only
    QTest::keyClick(&frame.resultView(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(frame.shownView(), int(VIEW_DOWNLOADS));
    QWidget* downloads = frame.View(VIEW_DOWNLOADS);
    QVERIFY(downloads != nullptr && downloads->isVisible());
    QVERIFY(frame.Command(ID_WINDOW_DOWNLOAD)->isChecked());
    auto* down = qobject_cast<QTableView*>(downloads);
    QStringList headers;
    for (int i = 0; i < 4; ++i) headers << down->model()->headerData(i, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"File Name", "%", "Speed", "Destination"}));
    Screenshot(frame, "main-window-download-view");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(frame.shownView(), int(VIEW_RESULTS));
    QVERIFY(frame.resultView().isVisible());
    QVERIFY(frame.Command(ID_WINDOW_FILE_LIST)->isChecked());
    frame.Command(ID_WINDOW_DOWNLOAD)->trigger();
    QCOMPARE(frame.View(VIEW_DOWNLOADS), downloads);  // the same one again
  }

  void aboutBoxAndOptions() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QString version;
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr) return;
      if (auto* label = box->findChild<QLabel*>(QStringLiteral("1011"))) version = label->text();
      Screenshot(*box, "about-box");
      box->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    QTest::keyClick(&frame, Qt::Key_F1);
    QCOMPARE(version, QStringLiteral("Lanorama Version 1.0.3.212"));
    {
      DialogWatch watch;
      frame.Command(ID_APP_ABOUT)->trigger();
      QTRY_COMPARE(watch.captions, QStringList({"About Lanorama"}));
    }
    // The "&Sheme:" button opens the Options dialog; F9 opens nothing.
    auto* sheme = qobject_cast<QToolButton*>(frame.Band(2)->widgetForAction(frame.Command(ID_VIEW_OPTIONS)));
    {
      DialogWatch watch;
      sheme->click();
      QTRY_COMPARE(watch.captions, QStringList({"Options"}));
    }
    {
      // Whatever F9 brought up, at once or queued, would be taken down with the About box asked for next.
      DialogWatch watch;
      frame.activateWindow();  // keys reach the commands of the active window
      QVERIFY(QTest::qWaitForWindowActive(&frame));
      QTest::keyClick(&frame, Qt::Key_F9);
      QTest::keyClick(&frame, Qt::Key_F1);
      QTRY_COMPARE(watch.captions, QStringList({"About Lanorama"}));
    }
  }

  void everyControlHasASpokenName() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    QCOMPARE(frame.schemeBox().accessibleName(), QStringLiteral("Scheme"));
    for (QToolButton* button : frame.findChildren<QToolButton*>()) {
      if (!button->isVisible() || button->defaultAction() == nullptr) continue;
      QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->defaultAction()->objectName()));
    }
    auto* find = qobject_cast<QToolButton*>(frame.Band(2)->widgetForAction(frame.Command(ID_FIND)));
    QCOMPARE(find->accessibleName(), QStringLiteral("Find"));
    QVERIFY(!frame.resultView().accessibleName().isEmpty());
  }

  void everyStopOfTheTabWalkHasASpokenName() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.resultView().setFocus();
    QWidget* first = QApplication::focusWidget();
    QVERIFY(first != nullptr);
    QStringList walked;
    for (int i = 0; i < 50; ++i) {
      QWidget* w = QApplication::focusWidget();
      QVERIFY(w != nullptr);
      QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->metaObject()->className()));
      walked << w->accessibleName();
      QTest::keyClick(w, Qt::Key_Tab);
      if (QApplication::focusWidget() == first) break;
    }
    QVERIFY2(walked.contains(QStringLiteral("Scheme")), qPrintable(walked.join(", ")));
  }
};

int RunMainFrameTest(int argc, char** argv) {
  MainFrameTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "MainFrameTest.moc"
