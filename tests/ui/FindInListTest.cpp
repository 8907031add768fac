#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "LanoramaTestNetwork.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CFindInListDialog.h"
#include "lanorama/ui/CMainFrame.h"
#include "lanorama/ui/FindInList.h"

using namespace lan::lanorama;

namespace {

const std::vector<std::string> kPaths = {
    "\\\\H\\films\\Matrix.avi",      "\\\\H\\films\\matrix.AVI", "\\\\FILMBOX\\x\\Alien.avi",
    "\\\\H\\y\\Brazil MATRIX.avi",   "\\\\H\\z\\Zeta фильм.avi",
};

}  // namespace

class FindInListTest : public QObject {
  Q_OBJECT
 private slots:
  void findNextRow_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<unsigned>("options");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("hit");
    const unsigned D = FIND_DOWN, C = FIND_MATCH_CASE, W = FIND_WHOLE_NAME;
    QTest::newRow("only above, down: ends on the last row") << "Alien" << D << 3 << 4;
    QTest::newRow("only above, up") << "Alien" << 0u << 3 << 2;
    QTest::newRow("nothing selected, down: the first row") << "matrix" << D << -1 << 0;
    QTest::newRow("nothing selected, up: from the last row") << "matrix" << 0u << -1 << 3;
    QTest::newRow("without case") << "MATRIX" << D << 0 << 1;
    QTest::newRow("with case") << "MATRIX" << (D | C) << -1 << 3;
    QTest::newRow("host not in the file name") << "FILMBOX" << D << -1 << 4;
    QTest::newRow("host in the whole name") << "FILMBOX" << (D | W) << -1 << 2;
    QTest::newRow("whole, case, up") << "FILMBOX" << (W | C) << -1 << 2;
    QTest::newRow("whole, case, up, no hit: ends on row 0") << "filmbox" << (W | C) << -1 << 0;
    QTest::newRow("walk on from a hit") << "matrix" << D << 1 << 3;
    QTest::newRow("after the last hit: the last row") << "matrix" << D << 3 << 4;
    QTest::newRow("down from the last row starts at row 0") << "matrix" << D << 4 << 0;
    QTest::newRow("up from row 0 starts at the last row") << "zeta" << 0u << 0 << 4;
    QTest::newRow("empty pattern: the next row") << "" << D << 2 << 3;
    QTest::newRow("Cyrillic without case") << "ФИЛЬМ" << D << -1 << 4;
    QTest::newRow("Cyrillic with case") << "ФИЛЬМ" << (D | C) << 1 << 4;
    QTest::newRow("the extension counts") << ".AVI" << (D | C) << -1 << 1;
  }
  void findNextRow() {
    QFETCH(QString, pattern);
    QFETCH(unsigned, options);
    QFETCH(int, current);
    QFETCH(int, hit);
    const auto path = [](int row) { return kPaths.at(static_cast<size_t>(row)); };
    QCOMPARE(FindNextRow(static_cast<int>(kPaths.size()), current, pattern.toStdString(), options, path), hit);
  }

  void anEmptyListHasNoHit() {
    QCOMPARE(FindNextRow(0, -1, "x", FIND_DOWN, [](int) { return std::string(); }), -1);
  }

  void theDialogFindsInTheListAndStaysOpen() {
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.resize(900, 500);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.schemeBox().setCurrentText(QStringLiteral("Film"));
    frame.Command(ID_FIND)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!frame.doc().searching() && !frame.resultView().refreshing(), 30000);
    CLanoramaView& view = frame.resultView();  // 1999) Film, Alien, Brazil, Matrix

    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    auto* dialog = qobject_cast<CFindInListDialog*>(frame.findDialog());
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Search"));
    QCOMPARE(dialog->objectName(), QStringLiteral("106"));
    QVERIFY(!dialog->isModal());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->Control<QRadioButton>(IDC_FIND_DOWN)->isChecked());
    QVERIFY(!dialog->Control(IDC_FIND_REGULAR_EXPRESSION)->isVisible());
    QCOMPARE(dialog->Control(IDC_FIND_TEXT)->accessibleName(), QStringLiteral("Search for"));
    // Ctrl+F again: the same dialog.
    frame.Command(ID_SEARCH_IN_LIST)->trigger();
    QCOMPARE(frame.findDialog(), dialog);

    dialog->Control<QComboBox>(IDC_FIND_TEXT)->lineEdit()->setText(QStringLiteral("ALIEN"));
    dialog->Control<QPushButton>(IDC_FIND_NEXT)->click();
    QCOMPARE(view.selectionModel()->selectedRows().value(0).row(), 1);
    dialog->Control<QCheckBox>(IDC_FIND_MATCH_CASE)->setChecked(true);
    dialog->Control<QPushButton>(IDC_FIND_NEXT)->click();  // no hit below: the last row
    QCOMPARE(view.selectionModel()->selectedRows().value(0).row(), 3);
    dialog->Control<QRadioButton>(IDC_FIND_UP)->setChecked(true);
    dialog->Control<QComboBox>(IDC_FIND_TEXT)->lineEdit()->setText(QStringLiteral("Film"));
    QCOMPARE(dialog->Options(), unsigned(FIND_MATCH_CASE));
    dialog->Control<QPushButton>(IDC_FIND_NEXT)->click();
    QCOMPARE(view.selectionModel()->selectedRows().value(0).row(), 0);
    QCOMPARE(view.currentIndex().row(), 0);
    QVERIFY(dialog->isVisible());
    QDir().mkpath(QStringLiteral(UI_SCREENSHOTS));
    dialog->grab().save(QStringLiteral(UI_SCREENSHOTS "/find-in-list-dialog.png"));

    // Cancel ends it; the next one starts afresh.
    dialog->Control<QPushButton>(lan::ui::IDCANCEL)->click();
    QTRY_VERIFY(frame.findDialog() == nullptr);
    frame.Command(ID_SEARCH_IN_LIST)->trigger();
    auto* fresh = qobject_cast<CFindInListDialog*>(frame.findDialog());
    QVERIFY(fresh != nullptr);
    QCOMPARE(fresh->Control<QComboBox>(IDC_FIND_TEXT)->currentText(), QString());
    QCOMPARE(fresh->Options(), unsigned(FIND_DOWN));
    // With the download view shown, Find Next does nothing.
    frame.Command(ID_WINDOW_DOWNLOAD)->trigger();
    fresh->Control<QComboBox>(IDC_FIND_TEXT)->lineEdit()->setText(QStringLiteral("Brazil"));
    fresh->Control<QPushButton>(IDC_FIND_NEXT)->click();
    QCOMPARE(view.selectionModel()->selectedRows().value(0).row(), 0);
  }
};

int RunFindInListTest(int argc, char** argv) {
  FindInListTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FindInListTest.moc"
