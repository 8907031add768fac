// The search window as a keyboard and a screen reader meet it: letters that open one thing
// each, names read through the accessibility interface, and a window that opens on the screen.

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cstring>

#include "FilledResultList.h"
#include "LanoramaTestNetwork.h"
#include "RecordingCopier.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CFindInListDialog.h"
#include "lanorama/engine/UserSchemes.h"
#include "lanorama/ui/CMainFrame.h"
#include "lanorama/ui/ResultContextMenu.h"
#include "lanorama/ui/WindowPlacement.h"
#include "tests/ui/Screenshot.h"
#include "ui/AccessibleNames.h"

using namespace lan::lanorama;

namespace {

// The letter after a single '&' of a control's text, upper-cased; none for "&&" or no '&'.
QChar MnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toUpper();
  }
  return {};
}

// "F: &File, &Find" for every letter that more than one of `texts` takes.
QStringList Clashes(const QStringList& texts) {
  QMap<QChar, QStringList> byLetter;
  for (const QString& text : texts) {
    const QChar letter = MnemonicOf(text);
    if (!letter.isNull()) byLetter[letter] << text;
  }
  QStringList clashes;
  for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it) {
    if (it.value().size() > 1) clashes << QString(it.key()) + ": " + it.value().join(", ");
  }
  return clashes;
}

QStringList EnabledItemTexts(const QMenu* menu) {
  QStringList texts;
  for (QAction* a : menu->actions()) {
    if (!a->isSeparator() && a->isEnabled() && a->isVisible()) texts << a->text();
  }
  return texts;
}

}  // namespace

class FrameAccessTest : public QObject {
  Q_OBJECT
 private slots:
  void everyLetterOpensOneThing() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    auto* menuBar = frame.findChild<QMenuBar*>();
    // The menu bar's titles and the bars' buttons answer Alt+letter together.
    QStringList topLevel;
    for (QAction* title : menuBar->actions()) topLevel << title->text();
    for (int band = 1; band < 4; ++band) {
      for (QToolButton* button : frame.Band(band)->findChildren<QToolButton*>()) {
        if (button->isVisible()) topLevel << button->text();
      }
    }
    QVERIFY2(Clashes(topLevel).isEmpty(), qPrintable(Clashes(topLevel).join("; ")));
    // The button while a search runs says Stop with a letter of its own too.
    QVERIFY(!topLevel.contains(QStringLiteral(" St&op")));
    topLevel << QStringLiteral(" St&op");
    QVERIFY2(Clashes(topLevel).isEmpty(), qPrintable(Clashes(topLevel).join("; ")));
    for (QAction* title : menuBar->actions()) {
      const QStringList items = EnabledItemTexts(title->menu());
      QVERIFY2(Clashes(items).isEmpty(), qPrintable(title->text() + ": " + Clashes(items).join("; ")));
    }

    // Alt+F opens File; the Find button keeps F5.
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame.resultView(), Qt::Key_F, Qt::AltModifier);
    QMenu* file = menuBar->actions()[0]->menu();
    QTRY_VERIFY(file->isVisible());
    file->close();
  }

  void findDialogLettersAndField() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    frame.Command(ID_SEARCH_IN_LIST)->trigger();
    QDialog* dialog = frame.findDialog();
    QVERIFY(dialog != nullptr);
    QStringList texts;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
      if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
      if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
    }
    QVERIFY2(Clashes(texts).isEmpty(), qPrintable(Clashes(texts).join("; ")));
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // Alt+S goes to the field the text is typed into.
    QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<CFindInListDialog*>(dialog)->Control(IDC_FIND_TEXT));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    dialog->close();
  }

  void menuItemsAreReadByTheirTextsWithTheirKeysApart() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    auto* menuBar = frame.findChild<QMenuBar*>();
    QCOMPARE(QAccessible::queryAccessibleInterface(menuBar)->text(QAccessible::Name), QStringLiteral("Menu Bar"));
    struct Item { int menu; const char* name; const char* key; };
    const Item items[] = {{0, "New search", "Ctrl+N"}, {1, "Search in List", "Ctrl+F"},
                          {2, "Find now", "F5"}, {3, "Sorrelby Fetchwise", "F8"}};
    for (const Item& item : items) {
      QMenu* menu = menuBar->actions()[item.menu]->menu();
      QAccessibleInterface* menuFace = QAccessible::queryAccessibleInterface(menu);
      QCOMPARE(menuFace->text(QAccessible::Name), lan::ui::PlainText(menuBar->actions()[item.menu]->text()));
      bool found = false;
      for (int i = 0; i < menuFace->childCount(); ++i) {
        QAccessibleInterface* child = menuFace->child(i);
        if (child->text(QAccessible::Name) != QString::fromUtf8(item.name)) continue;
        found = true;
        QCOMPARE(child->text(QAccessible::Accelerator), QString::fromUtf8(item.key));
      }
      QVERIFY2(found, item.name);
    }
  }

  void paintedHintsAndMenusAreToldToScreenReaders() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_COMPARE(QAccessible::queryAccessibleInterface(&frame.resultView())->text(QAccessible::Description),
                 QStringLiteral("Press F5 to start searching"));
    frame.Command(ID_WINDOW_DOWNLOAD)->trigger();
    QCOMPARE(QAccessible::queryAccessibleInterface(frame.View(VIEW_DOWNLOADS))->text(QAccessible::Description),
             QStringLiteral("Nothing to Copy"));

    ResultContextMenu menu("\\\\FILMBOX\\films\\Alien.avi", false, [](const char*, const std::string&) {});
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&menu);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Context Menu"));
    QStringList names;
    for (int i = 0; i < face->childCount(); ++i) names << face->child(i)->text(QAccessible::Name);
    QVERIFY2(names.contains(QStringLiteral("Send To")), qPrintable(names.join(", ")));
    QMenu* sendTo = menu.findChild<QAction*>(QStringLiteral("send to"))->menu();
    QAccessibleInterface* sendFace = QAccessible::queryAccessibleInterface(sendTo);
    QCOMPARE(sendFace->text(QAccessible::Name), QStringLiteral("Send To"));
    QCOMPARE(sendFace->child(0)->text(QAccessible::Name), QStringLiteral("Sorrelby Fetchwise"));
    QCOMPARE(sendFace->child(0)->text(QAccessible::Accelerator), QStringLiteral("F8"));
  }

  void statusLineIsReadAndItsChangesAnnounced() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(frame.statusBar());
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Status Bar"));
    auto* label = frame.findChild<QLabel*>(QStringLiteral("status pane"));
    QAccessibleInterface* pane = nullptr;
    QStringList children;
    for (int i = 0; i < bar->childCount(); ++i) {
      children << QString::fromUtf8(bar->child(i)->object()->metaObject()->className()) + " '" +
                      bar->child(i)->text(QAccessible::Name) + "'";
      if (bar->child(i)->object() == label) pane = bar->child(i);
    }
    QVERIFY2(pane != nullptr, qPrintable(children.join(", ")));
    QCOMPARE(pane->role(), QAccessible::StaticText);
    QCOMPARE(pane->text(QAccessible::Name), QStringLiteral("Press F5 to Start Searching"));
    // (The offscreen platform has no accessibility bridge, so the change events cannot be seen here.)
    frame.SetStatusText(QStringLiteral("Search complete. 3 files found in 1 sec."));
    QCOMPARE(pane->text(QAccessible::Name), QStringLiteral("Search complete. 3 files found in 1 sec."));
    // Names from the network are shown as they are, never as markup.
    frame.SetStatusText(QStringLiteral("<b>x</b>"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
  }

  void schemeBoxIsNamedAndShowsItsLongestName() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    QComboBox& box = frame.schemeBox();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&box);
    // A screen reader takes a combo box's name from the label that points to it.
    QStringList labels;
    for (const auto& relation : face->relations(QAccessible::Label)) {
      labels << relation.first->text(QAccessible::Name);
    }
    QVERIFY2(labels.contains(QStringLiteral("Scheme")) || face->text(QAccessible::Name) == "Scheme",
             qPrintable(labels.join(", ")));
    for (int i = 0; i < box.count(); ++i) {
      box.setCurrentIndex(i);
      QStyleOptionComboBox option;
      option.initFrom(&box);
      option.currentText = box.itemText(i);
      const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
      QVERIFY2(box.fontMetrics().horizontalAdvance(box.itemText(i)) <= field.width(), qPrintable(box.itemText(i)));
    }
    box.setCurrentText(QStringLiteral("Install Sharing"));
    Screenshot(*frame.Band(2), "address-bar-longest-scheme");
  }

  void theFilterBoxNarrowsTheListAndTheStatusCounts() {
    FilledResultList list(QSize(900, 500));
    list.Add({"Matrix.avi", "Matrix Reloaded.avi", "Солярис.avi", "Alien.avi"});
    list.Publish();
    list.frame.SetStatusText(QStringLiteral("Search complete. 4 files found in 1 sec."));
    QLineEdit& filter = list.frame.filterBox();
    QCOMPARE(filter.accessibleName(), QStringLiteral("Filter"));
    filter.setFocus();
    QTest::keyClicks(&filter, QStringLiteral("matrix"));
    QCOMPARE(list.view().model().rowCount(), 2);
    // The count stands apart from the status text, which may be too long to show whole.
    QCOMPARE(list.frame.statusText(), QStringLiteral("Search complete. 4 files found in 1 sec."));
    QCOMPARE(list.frame.filterCountText(), QStringLiteral("2 of 4 shown"));
    filter.clear();
    filter.insert(QStringLiteral("СОЛЯ"));  // (QTest types ASCII only)
    QCOMPARE(list.view().model().rowCount(), 1);
    // More files arrive while the filter stands: it applies to them, and the count follows.
    list.Add({"Solaris (Солярис 1972).avi", "Brazil.avi"});
    list.Publish();
    QCOMPARE(list.view().model().rowCount(), 2);
    QCOMPARE(list.frame.filterCountText(), QStringLiteral("2 of 6 shown"));
    Screenshot(list.frame, "main-window-filtered");
    filter.clear();
    QCOMPARE(list.view().model().rowCount(), 6);
    QCOMPARE(list.frame.filterCountText(), QString());
  }

  void newSearchAndOpenLeaveNoCountOfTheListTheyEmptied() {
    FilledResultList list(QSize(900, 500));
    list.Fill(5);
    const QString ready = QStringLiteral("Press F5 to Start Searching");
    list.frame.SetStatusText(QStringLiteral("Search complete. 5 files found in 1 sec. Last refresh time is Monday, 10:00"));
    QTest::keyClick(&list.view(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(list.view().model().rowCount(), 0);
    QCOMPARE(list.frame.statusText(), ready);
    list.frame.SetStatusText(QStringLiteral("Search complete. 5 files found in 1 sec."));
    QTemporaryDir dir;
    QFile document(dir.filePath(QStringLiteral("list.lan")));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.close();
    QVERIFY(list.frame.OpenDocumentFile(document.fileName()));
    QCOMPARE(list.frame.statusText(), ready);
  }

  void namesShowTheirControlsAsSigns() {
    FilledResultList list(QSize(900, 500));
    list.Add({"new\nline.avi", "tab\there.avi", "rtl\u202Eiva.exe.avi"});
    list.Publish();
    QStringList shown;
    const int fullName = list.view().model().columnCount() - 1;
    for (int row = 0; row < list.view().model().rowCount(); ++row) {
      shown << list.view().model().index(row, fullName).data().toString();
    }
    QCOMPARE(shown, QStringList({"\\\\FILMBOX\\films\\new\u240Aline.avi", "\\\\FILMBOX\\films\\rtl\uFFFDiva.exe.avi",
                                 "\\\\FILMBOX\\films\\tab\u2409here.avi"}));
  }

  void theViewMenuChoicesAreKept() {
    lan::MemorySettingsStore settings;
    LanoramaTestNetwork network;
    {
      CMainFrame frame(settings, network);
      QVERIFY(!frame.Command(ID_VIEW_MODIFIED_COLUMN)->isChecked());  // the plain list first
      QVERIFY(!frame.Command(ID_VIEW_HUMAN_SIZES)->isChecked());
      frame.Command(ID_VIEW_MODIFIED_COLUMN)->trigger();
      frame.Command(ID_VIEW_HUMAN_SIZES)->trigger();
      QVERIFY(frame.resultView().showModified() && frame.resultView().humanSizes());
      frame.close();
    }
    CMainFrame again(settings, network);
    QVERIFY(again.Command(ID_VIEW_MODIFIED_COLUMN)->isChecked());
    QVERIFY(again.resultView().showModified() && again.resultView().humanSizes());
  }

  void f8HandsEverySelectedFileToOneFetchwiseAndF7TheFocusedOne() {
    QTemporaryDir program;
    WriteRecordingCopier(program.filePath(QStringLiteral("Utils/Fetchwise")));
    WriteRecordingCopier(program.filePath(QStringLiteral("Utils/Blockmule")));
    FilledResultList list(QSize(900, 500));
    list.frame.SetProgramFolder(program.path());
    list.Fill(6);
    list.view().setFocus();
    QTest::keyClick(&list.view(), Qt::Key_Home);
    QTest::keyClick(&list.view(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&list.view(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&list.view(), Qt::Key_F8);
    const QString fetchwise = program.filePath(QStringLiteral("Utils/Fetchwise"));
    // The copiers take the list's own paths, one argument each.
    QTRY_COMPARE(ArgumentsSeen(fetchwise), QStringList({"\\\\FILMBOX\\films\\Film 00000.avi",
                                                       "\\\\FILMBOX\\films\\Film 00001.avi",
                                                       "\\\\FILMBOX\\films\\Film 00002.avi"}));
    QTest::keyClick(&list.view(), Qt::Key_F7);
    QTRY_COMPARE(ArgumentsSeen(program.filePath(QStringLiteral("Utils/Blockmule"))),
                 QStringList({"\\\\FILMBOX\\films\\Film 00002.avi"}));
  }

  void savedPlacementKeepsTheWindowOnTheScreen_data() {
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("expected");
    const QList<QRect> screens{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 984)};
    QTest::newRow("on the first screen") << QRect(100, 80, 820, 560) << QRect(100, 80, 820, 560);
    QTest::newRow("on the second screen") << QRect(2000, 100, 820, 560) << QRect(2000, 100, 820, 560);
    QTest::newRow("hanging off the bottom right") << QRect(1519, 962, 820, 560) << QRect(1092, 472, 820, 560);
    QTest::newRow("on a screen gone") << QRect(4000, 2000, 820, 560) << QRect(1092, 472, 820, 560);
    QTest::newRow("above and left of all") << QRect(-900, -700, 820, 560) << QRect(8, 30, 820, 560);
    QTest::newRow("bigger than the screen") << QRect(-50, -50, 4000, 3000) << QRect(8, 30, 1904, 1002);
  }
  void savedPlacementKeepsTheWindowOnTheScreen() {
    QFETCH(QRect, saved);
    QFETCH(QRect, expected);
    const QList<QRect> screens{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 984)};
    QCOMPARE(FitOnScreen(saved, screens, QMargins(8, 30, 8, 8)), expected);
  }

  void aDamagedPlacementGivesTheDefaultSize() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    WindowPlacement saved;
    saved.normal = QRect(0, 0, 10, 10);
    std::vector<uint8_t> bytes = saved.ToBytes();
    const int32_t extremes[] = {INT32_MIN, 0, INT32_MAX, 100};  // left, top, right, bottom
    std::memcpy(bytes.data() + 28, extremes, sizeof extremes);
    settings.CreateKey(kSettingsKey);
    settings.WriteBytes(kSettingsKey, "WindowPos", bytes);
    CMainFrame frame(settings, network);
    QCOMPARE(frame.size(), QSize(820, 560));
  }

  void aLongSchemeNameLeavesTheBarItsControls() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    Scheme wide;
    wide.listKind = LIST_FILES;
    wide.flags = SCHEME_EXTENSIONS;
    wide.name = std::string(63, 'W');
    wide.extensions = "avi\t";
    QVERIFY(WriteUserSchemes(settings, {wide}));
    CMainFrame frame(settings, network);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // At the window's first size the box, Find and the filter box are all on the bar.
    QVERIFY2(frame.schemeBox().isVisible() && frame.filterBox().isVisible(), "the bar lost its controls");
    QVERIFY(frame.filterBox().geometry().right() < frame.Band(2)->width());
    // The list that drops down shows the name whole.
    QVERIFY(frame.schemeBox().view()->minimumWidth() >=
            frame.schemeBox().fontMetrics().horizontalAdvance(QString(63, QLatin1Char('W'))));
    Screenshot(*frame.Band(2), "address-bar-long-user-scheme");
  }

  void aWindowSavedOffTheScreenOpensOnIt() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    WindowPlacement saved;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    saved.normal = QRect(area.right() - 80, area.bottom() - 38, area.width() + 300, area.height() + 200);
    settings.CreateKey(kSettingsKey);
    settings.WriteBytes(kSettingsKey, "WindowPos", saved.ToBytes());
    CMainFrame frame(settings, network);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY2(area.contains(frame.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                            .arg(frame.x()).arg(frame.y())
                                                            .arg(frame.width()).arg(frame.height())));
  }
};

int RunFrameAccessTest(int argc, char** argv) {
  FrameAccessTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FrameAccessTest.moc"
