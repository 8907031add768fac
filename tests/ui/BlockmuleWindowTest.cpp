// The block copier's window without copying: the command line as the source, the destination
// names Select Destination proposes, the fold, Stay on Top, Escape and closing, tooltips over
// disabled controls, names for screen readers, the tab order, the numeric fields' ranges.

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QStyleOptionGroupBox>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolTip>

#include "BlockmuleTestSupport.h"
#include "blockmule/ui/BlockmuleDialog.h"
#include "blockmule/ui/BlockmuleTray.h"
#include "blockmule/ui/CAboutDlg.h"
#include "blockmule/ui/SendToShortcut.h"
#include "blockmule/ui/CBlockmuleApp.h"
#include "blockmule/ui/controls/CFoldButton.h"
#include "blockmule/ui/controls/CLinkLabel.h"
#include "ui/QSettingsStore.h"

using namespace lan::blockmule;
using bmtest::Window;

class BlockmuleWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void theCommandLineIsOnePathJoinedWithBlanks() {
    const QStringList args{"Blockmule", "/films/My", "Film", "(1999).avi"};
    QCOMPARE(CBlockmuleApp::SourcePathFrom(args), QStringLiteral("/films/My Film (1999).avi"));
    QCOMPARE(CBlockmuleApp::SourcePathFrom({"Blockmule"}), QString());
  }

  void startsWithTheSourceAndCopyWaitsForADestination() {
    const QString source = QStringLiteral("/films/My Film \"quoted\" 100% #1 <b>x.avi");
    Window w(source);
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    QCOMPARE(w.dialog->windowTitle(), QStringLiteral("Tinkerby"));
    QCOMPARE(w.dialog->sourceBox().currentText(), source);
    QCOMPARE(w.dialog->sourcePath(), source);
    QVERIFY(!w.Button(IDC_COPY)->isEnabled());
    w.dialog->destBox().setEditText(QStringLiteral("/tmp/out.avi"));
    QVERIFY(w.Button(IDC_COPY)->isEnabled());
    w.dialog->destBox().setEditText({});
    QVERIFY(!w.Button(IDC_COPY)->isEnabled());
    // The start state of the table.
    for (int id : {IDC_BLOCK_SIZE, IDC_HEADER_SIZE, IDC_BLOCK_NUMBER, IDC_BLOCK_SPIN}) {
      QVERIFY2(!w.Control(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    QCOMPARE(w.Field(IDC_BLOCK_SIZE)->text(), QStringLiteral("102400"));
    QCOMPARE(w.Field(IDC_HEADER_SIZE)->text(), QStringLiteral("1"));
    QCOMPARE(w.Field(IDC_BLOCK_NUMBER)->text(), QStringLiteral("0"));
    QCOMPARE(w.Field(IDC_BUFFER_SIZE)->text(), QStringLiteral("102400"));
    QCOMPARE(w.Field(IDC_RECONNECT_TIME)->text(), QStringLiteral("60"));
    QVERIFY(w.Button(IDC_COMPARE)->isChecked());
    QVERIFY(w.Button(IDC_TRAY)->isChecked());
    QVERIFY(w.Button(IDC_BRING)->isChecked());
    QVERIFY(!w.Button(IDC_STAY_ON_TOP)->isChecked());
    QCOMPARE(w.Button(IDC_SENDTO)->text(), QStringLiteral("Create shortcut for \"SendTo\" menu"));
    bmtest::Screenshot(*w.dialog, QStringLiteral("blockmule-folded"));
  }

  void aPathLongerThan500CharactersIsCutWhenTyped() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    QTest::keyClicks(w.dialog->destBox().lineEdit(), QString(600, QLatin1Char('d')));
    QCOMPARE(w.dialog->destPath().size(), 500);
  }

  void selectDestinationProposesTheSourceName_data() {
    QTest::addColumn<bool>("directoryMode");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("picked");  // what the picker returns
    QTest::addColumn<QString>("proposed");  // file mode: the name offered
    QTest::addColumn<QString>("dest");
    QTest::newRow("backslashes") << false << "C:\\films\\a.avi" << "/out/a.avi" << "a.avi" << "/out/a.avi";
    QTest::newRow("blanks") << false << "/films/My Film.avi" << "/out/My Film.avi" << "My Film.avi"
                            << "/out/My Film.avi";
    QTest::newRow("url escapes") << false << "smb://host/films/a%20b%25.avi" << "/out/x" << "a b%.avi"
                                 << "/out/x";
    QTest::newRow("markup") << false << "/films/<b>x" << "/out/<b>x" << "<b>x" << "/out/<b>x";
    QTest::newRow("no separator") << false << "film.avi" << "/o/film.avi" << "film.avi" << "/o/film.avi";
    QTest::newRow("cancelled") << false << "/films/a.avi" << "" << "a.avi" << "";
    QTest::newRow("folder") << true << "/data/Films" << "/backup" << "" << "/backup/Films";
    QTest::newRow("folder, trailing slash") << true << "/data/Films/" << "/backup/" << "" << "/backup/Films";
    QTest::newRow("folder, blanks and #") << true << "/data/My Films #2" << "/b" << "" << "/b/My Films #2";
    QTest::newRow("network folder") << true << "\\\\HOST\\films\\Series" << "/b" << "" << "/b/Series";
    QTest::newRow("folder cancelled") << true << "/data/Films" << "" << "" << "";
  }
  void selectDestinationProposesTheSourceName() {
    QFETCH(bool, directoryMode);
    QFETCH(QString, source);
    QFETCH(QString, picked);
    QFETCH(QString, proposed);
    QFETCH(QString, dest);
    Window w(source);
    QString offered, title;
    w.dialog->SetPickers({[&](QWidget*, const QString& t, const QString&) {
                            title = t;
                            return picked;
                          },
                          [](QWidget*) { return QString(); },
                          [&](QWidget*, const QString& name) {
                            offered = name;
                            return picked;
                          }});
    if (directoryMode) w.Control<QCheckBox>(IDC_COPY_DIRECTORY)->click();
    w.Button(IDC_SELECT_DEST)->click();
    QCOMPARE(w.dialog->destBox().currentText(), dest);
    QCOMPARE(w.dialog->destPath(), dest);
    QCOMPARE(w.Button(IDC_COPY)->isEnabled(), !dest.isEmpty());
    if (directoryMode) {
      QCOMPARE(title, QStringLiteral("Select Destination Directory"));
    } else {
      QCOMPARE(offered, proposed);
    }
  }

  void selectSourceInBothModes() {
    Window w;
    QString title, start;
    w.dialog->SetPickers({[&](QWidget*, const QString& t, const QString& s) {
                            title = t;
                            start = s;
                            return QStringLiteral("/data/Films");
                          },
                          [](QWidget*) { return QStringLiteral("/data/a b.avi"); },
                          [](QWidget*, const QString&) { return QString(); }});
    w.Button(IDC_SELECT_SOURCE)->click();
    QCOMPARE(w.dialog->sourcePath(), QStringLiteral("/data/a b.avi"));
    w.Control<QCheckBox>(IDC_COPY_DIRECTORY)->click();
    w.Button(IDC_SELECT_SOURCE)->click();
    QCOMPARE(title, QStringLiteral("Select Source Directory"));
    QCOMPARE(start, QString());
    QCOMPARE(w.dialog->sourcePath(), QStringLiteral("/data/Films"));
    w.Button(IDC_SELECT_SOURCE)->click();
    QCOMPARE(start, QStringLiteral("/data/Films"));  // starts where the last browse ended
  }

  void modeSwitchesExcludeEachOther() {
    Window w;
    auto* dir = w.Control<QCheckBox>(IDC_COPY_DIRECTORY);
    auto* block = w.Control<QCheckBox>(IDC_COPY_BLOCK);
    block->click();
    QVERIFY(w.Field(IDC_BLOCK_SIZE)->isEnabled() && w.Control(IDC_BLOCK_SPIN)->isEnabled());
    QVERIFY(!dir->isEnabled());
    block->click();
    QVERIFY(dir->isEnabled() && !w.Field(IDC_BLOCK_SIZE)->isEnabled());
    dir->click();
    QVERIFY(!block->isEnabled() && !block->isChecked());
    dir->click();
    QVERIFY(block->isEnabled());
  }

  void thePathBoxesNeverCompleteFromTheHistoryUnasked() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    for (CPathComboBox* box : {&w.dialog->sourceBox(), &w.dialog->destBox()}) {
      box->addItem(QStringLiteral("\\\\host\\films\\Kino\\Solaris (1972).avi"));
      box->setEditText(QString());
      box->setFocus();
      QTest::keyClicks(box, QStringLiteral("\\\\host\\films\\Kino"));
      QTest::keyClick(box, Qt::Key_Tab);
      QCOMPARE(box->currentText(), QStringLiteral("\\\\host\\films\\Kino"));
    }
  }

  void theBlockNumberArrowsAndKeysSetTheField() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    w.Control<QCheckBox>(IDC_COPY_BLOCK)->click();
    auto* arrows = w.Control<QScrollBar>(IDC_BLOCK_SPIN);
    // The upper arrow (▲) counts up, the lower one down, and never below 0: clicked where they are.
    QStyleOptionSlider option;
    option.initFrom(arrows);
    option.orientation = Qt::Vertical;
    option.minimum = arrows->minimum();
    option.maximum = arrows->maximum();
    option.sliderPosition = option.sliderValue = arrows->value();
    option.singleStep = arrows->singleStep();
    option.pageStep = arrows->pageStep();
    option.upsideDown = arrows->invertedAppearance();
    const QRect up = arrows->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, arrows);
    const QRect down = arrows->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, arrows);
    QVERIFY(up.center().y() < down.center().y());
    QTest::mouseClick(arrows, Qt::LeftButton, {}, up.center());
    QTest::mouseClick(arrows, Qt::LeftButton, {}, up.center());
    QCOMPARE(w.Field(IDC_BLOCK_NUMBER)->text(), QStringLiteral("2"));
    QTest::mouseClick(arrows, Qt::LeftButton, {}, down.center());
    QCOMPARE(w.Field(IDC_BLOCK_NUMBER)->text(), QStringLiteral("1"));
    QTest::mouseClick(arrows, Qt::LeftButton, {}, down.center());
    QTest::mouseClick(arrows, Qt::LeftButton, {}, down.center());
    QCOMPARE(w.Field(IDC_BLOCK_NUMBER)->text(), QStringLiteral("0"));
    QTest::mouseClick(arrows, Qt::LeftButton, {}, up.center());
    QCOMPARE(w.Field(IDC_BLOCK_NUMBER)->text(), QStringLiteral("1"));
    w.Field(IDC_BLOCK_NUMBER)->setFocus();
    QTest::keyClick(w.Field(IDC_BLOCK_NUMBER), Qt::Key_Up);
    QTest::keyClick(w.Field(IDC_BLOCK_NUMBER), Qt::Key_Up);
    QCOMPARE(w.Field(IDC_BLOCK_NUMBER)->text(), QStringLiteral("3"));
    QCOMPARE(w.dialog->copier().blockNumberField.load(), 3u);
    QTest::keyClick(w.Field(IDC_BLOCK_NUMBER), Qt::Key_Down);
    QCOMPARE(w.Field(IDC_BLOCK_NUMBER)->text(), QStringLiteral("2"));
    // Typed past the arrows' range: the field keeps the number, the arrows stop at their end.
    w.Field(IDC_BLOCK_NUMBER)->setText(QStringLiteral("40000"));
    QCOMPARE(w.dialog->copier().blockNumberField.load(), 40000u);
    QCOMPARE(arrows->value(), 32767);
    // Only digits go in.
    w.Field(IDC_BLOCK_SIZE)->clear();
    QTest::keyClicks(w.Field(IDC_BLOCK_SIZE), QStringLiteral("1x2-3"));
    QCOMPARE(w.Field(IDC_BLOCK_SIZE)->text(), QStringLiteral("123"));
  }

  void theFoldShowsTheSettingsWithoutMovingTheWindow() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    const auto& units = w.dialog->units();
    const QSize folded = w.dialog->size();
    const QSize unfolded(units.ToPixelsX(331), units.ToPixelsY(149));
    const QPoint at = w.dialog->pos();
    QCOMPARE(folded.width(), units.ToPixelsX(331));
    QVERIFY(folded.height() >= units.ToPixelsY(96));
    QVERIFY(!w.dialog->expanded());
    // Everything above the line shows whole, with room below "More..."; the settings are hidden.
    QVERIFY(w.Control(IDC_MORE)->geometry().bottom() + 2 < folded.height());
    QVERIFY(!w.Control(IDC_COMPARE)->isVisible());
    auto* more = w.Control<CFoldButton>(IDC_MORE);
    more->click();
    QCOMPARE(w.dialog->size(), unfolded);
    QVERIFY(w.dialog->expanded() && more->unfolded());
    QCOMPARE(w.dialog->pos(), at);
    QVERIFY(w.Control(IDC_SENDTO)->geometry().bottom() < unfolded.height());
    bmtest::Screenshot(*w.dialog, QStringLiteral("blockmule-unfolded"));
    more->click();
    QCOMPARE(w.dialog->size(), folded);
    QVERIFY(!w.dialog->expanded() && !more->unfolded());
    QCOMPARE(w.dialog->pos(), at);
  }

  void stayOnTopKeepsThePlaceAndIsStored() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    w.dialog->move(120, 90);
    w.Button(IDC_MORE)->click();
    const QRect place = w.dialog->geometry();
    w.Button(IDC_STAY_ON_TOP)->click();
    QVERIFY(w.dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.dialog->isVisible());
    QCOMPARE(w.dialog->geometry(), place);
    QCOMPARE(w.store.ReadDword("Software\\Tinkerby's Soft", "StayOnTop"), std::optional<uint32_t>(1));
    w.Button(IDC_STAY_ON_TOP)->click();
    QVERIFY(!w.dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(w.dialog->geometry(), place);
    QCOMPARE(w.store.ReadDword("Software\\Tinkerby's Soft", "StayOnTop"), std::optional<uint32_t>(0));
    // Stored on: the next start is on top at once.
    w.store.WriteDword("Software\\Tinkerby's Soft", "StayOnTop", 1);
    lan::blockmule::CBlockmuleDlg again(w.store, lan::LocalFileSystem::Instance(), {});
    QVERIFY(again.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(again.Control<QPushButton>(IDC_STAY_ON_TOP)->isChecked());
  }

  // As the program keeps them: in its settings file in the user's configuration folder, under
  // a folder name with an apostrophe; what one window wrote, the next one (a restart) shows.
  void settingsOutliveTheWindowInTheirFile() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY2(!config.isEmpty() && config.startsWith(QDir::tempPath()), "the test's own configuration folder");
    const QString file = config + QStringLiteral("/Tinkerby's Soft/Blockmule.conf");
    QFile::remove(file);
    QTemporaryDir scratch;
    const QString source = scratch.filePath(QStringLiteral("Tinkerby's film.avi"));
    const QString dest = scratch.filePath(QStringLiteral("out/it's here.avi"));
    bmtest::WriteFile(source, 100000);
    {
      lan::ui::QSettingsStore store(QStringLiteral("Tinkerby's Soft"), QStringLiteral("Blockmule"));
      QCOMPARE(store.fileName(), file);
      CBlockmuleDlg d(store, lan::LocalFileSystem::Instance(), source);
      d.show();
      QVERIFY(QTest::qWaitForWindowExposed(&d));
      d.Control<QPushButton>(IDC_MORE)->click();
      d.Control<QPushButton>(IDC_STAY_ON_TOP)->click();  // on
      d.Control<QPushButton>(IDC_COMPARE)->click();      // off
      d.Control<QPushButton>(IDC_TRAY)->click();         // off
      auto* reconnect = d.Control<QLineEdit>(IDC_RECONNECT_TIME);
      reconnect->setFocus(Qt::TabFocusReason);
      reconnect->selectAll();
      QTest::keyClicks(reconnect, QStringLiteral("17"));
      QTest::keyClick(reconnect, Qt::Key_Tab);
      d.destBox().setEditText(dest);
      bmtest::BoxAnswerer boxes;
      d.Control<QPushButton>(IDC_COPY)->click();
      QVERIFY(bmtest::WaitUntil([&] { return !d.commandRunning() && !boxes.seen().isEmpty(); }));
      QCOMPARE(bmtest::ReadFile(dest), bmtest::ReadFile(source));
    }
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    lan::ui::QSettingsStore store(QStringLiteral("Tinkerby's Soft"), QStringLiteral("Blockmule"));
    CBlockmuleDlg again(store, lan::LocalFileSystem::Instance(), {});
    QVERIFY(again.Control<QPushButton>(IDC_STAY_ON_TOP)->isChecked());
    QVERIFY(again.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!again.Control<QPushButton>(IDC_COMPARE)->isChecked());
    QVERIFY(!again.Control<QPushButton>(IDC_TRAY)->isChecked());
    QVERIFY(again.Control<QPushButton>(IDC_BRING)->isChecked());
    QCOMPARE(again.Control<QLineEdit>(IDC_RECONNECT_TIME)->text(), QStringLiteral("17"));
    QCOMPARE(again.settings().reconnectMinutes, 17u);
    QCOMPARE(again.sourceBox().count(), 1);
    QCOMPARE(again.sourceBox().itemText(0), source);
    QCOMPARE(again.destBox().count(), 1);
    QCOMPARE(again.destBox().itemText(0), dest);
  }

  void escapeDoesNothingAndTheCloseBoxEndsAnIdleWindow() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    QSignalSpy finished(w.dialog.get(), &QDialog::finished);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(w.dialog.get(), Qt::Key_Escape);
    QVERIFY(w.dialog->isVisible());
    QCOMPARE(finished.count(), 0);
    w.dialog->close();
    QVERIFY(!w.dialog->isVisible());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(w.dialog->result(), int(QDialog::Rejected));
  }

  void exitChecksTheRangesAndKeepsTheWindow_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString buffer = QStringLiteral("Please enter an integer between 1 and 1048576.");
    const QString minutes = QStringLiteral("Please enter an integer between 0 and 432000.");
    QTest::newRow("buffer 0") << int(IDC_BUFFER_SIZE) << "0" << buffer;
    QTest::newRow("buffer 1048577") << int(IDC_BUFFER_SIZE) << "1048577" << buffer;
    QTest::newRow("buffer 4294967296") << int(IDC_BUFFER_SIZE) << "4294967296" << buffer;
    QTest::newRow("buffer empty") << int(IDC_BUFFER_SIZE) << "" << buffer;
    QTest::newRow("reconnect 432001") << int(IDC_RECONNECT_TIME) << "432001" << minutes;
    QTest::newRow("reconnect 99999999999") << int(IDC_RECONNECT_TIME) << "99999999999" << minutes;
  }
  void exitChecksTheRangesAndKeepsTheWindow() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    w.Button(IDC_MORE)->click();
    bmtest::BoxAnswerer boxes;
    // Typed and left: the value is refused at once, the buffer in use stays.
    w.Type(field, typed);
    if (!typed.isEmpty() || field == IDC_BUFFER_SIZE) {
      QVERIFY(bmtest::WaitUntil([&] { return boxes.seen().size() == 1; }, 5000));
      QCOMPARE(boxes.seen().first().text, message);
    }
    QCOMPARE(w.dialog->settings().bufferSize(), 102400u);
    QCOMPARE(w.dialog->settings().reconnectMinutes, 60u);
    // Exit (the tray's command) refuses too and the window stays.
    const int before = static_cast<int>(boxes.seen().size());
    QSignalSpy finished(w.dialog.get(), &QDialog::finished);
    w.Field(field)->setText(typed);
    w.dialog->OnExit();
    QVERIFY(bmtest::WaitUntil([&] { return boxes.seen().size() == before + 1; }, 5000));
    QCOMPARE(boxes.seen().last().text, message);
    QCOMPARE(finished.count(), 0);
    QVERIFY(w.dialog->isVisible());
    // Mended, Exit ends the window.
    w.Field(field)->setText(QStringLiteral("4096"));
    w.dialog->OnExit();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
  }

  void aBufferSizeInRangeIsTakenWhenTheFieldIsLeft() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    w.Button(IDC_MORE)->click();
    w.Type(IDC_BUFFER_SIZE, QStringLiteral("1048576"));
    QCOMPARE(w.dialog->settings().bufferSize(), 1048576u);
    w.Type(IDC_RECONNECT_TIME, QString());
    QCOMPARE(w.dialog->settings().reconnectMinutes, 0u);  // empty stores 0
    QCOMPARE(w.store.ReadDword("Software\\Tinkerby's Soft", "ReconnectTime"), std::optional<uint32_t>(0));
  }

  void tooltipsShowOverDisabledControls() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    QWidget* blockSize = w.Control(IDC_BLOCK_SIZE);
    QVERIFY(!blockSize->isEnabled());
    // Qt hands the request over a disabled control to the dialog.
    const QPoint at = blockSize->geometry().center();
    QHelpEvent request(QEvent::ToolTip, at, w.dialog->mapToGlobal(at));
    QApplication::sendEvent(w.dialog.get(), &request);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Размер копируемого блока из файла(в килобайтах)"));
    // Copy is disabled without paths; its circle speaks too.
    const QPoint copy = w.Control(IDC_COPY)->geometry().center();
    QHelpEvent overCopy(QEvent::ToolTip, copy, w.dialog->mapToGlobal(copy));
    QApplication::sendEvent(w.dialog.get(), &overCopy);
    QCOMPARE(QToolTip::text(), QStringLiteral("Начать копирование"));
    // And the mouse itself resting there brings it up.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QTest::mouseMove(w.dialog.get(), at);
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
    QCOMPARE(QToolTip::text(), QStringLiteral("Размер копируемого блока из файла(в килобайтах)"));
    QToolTip::hideText();
  }

  // The tooltip table in its order; the first 17 also speak over their control while it is
  // disabled, the first of them under the mouse speaking.
  void theTwentyOneTooltips() {
    const std::vector<std::pair<int, QString>> table{
        {1000, QStringLiteral("Выбрать источник для копирования")},
        {1001, QStringLiteral("Выбрать приёмник для копирования")},
        {1005, QStringLiteral("Начать копирование")},
        {1007, QStringLiteral("Прервать копирование")},
        {1030, QStringLiteral("Очистить списки файлов")},
        {1041, QStringLiteral("О программе")},
        {1047, QStringLiteral("Путь к источнику")},
        {1048, QStringLiteral("Путь к приёмнику")},
        {1021, QStringLiteral("Размер копируемого блока из файла(в килобайтах)")},
        {1022, QStringLiteral("Номер копируемого блока из файла")},
        {1032, QStringLiteral("Размер заголовка блока(в килобайтах)")},
        {1009, QStringLiteral("Копировать директории")},
        {1028, QStringLiteral("Копировать файл по блокам")},
        {1006, QStringLiteral("Прогресс при копировании текущего файла")},
        {1025, QStringLiteral("Прогресс при копировании всех файлов")},
        {1008, QStringLiteral("Сколько байт копировать за одну попытку")},
        {1011, QStringLiteral("Время восстановления связи при обрубании NetWatcher'ом или обрыве связи")},
        {1010, QStringLiteral("Сравнивать начало файлов при докачке")},
        {1029, QStringLiteral("Минимизировать в систрэй")},
        {1031, QStringLiteral("Выносить окно на передний план при сообщении")},
        {1034, QStringLiteral("Находится поверх всех окон")},
    };
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    w.Button(IDC_MORE)->click();
    for (const auto& [id, tip] : table) QCOMPARE(w.Control(id)->toolTip(), tip);
    std::vector<int> relayed;
    for (size_t i = 0; i < 17; ++i) relayed.push_back(table[i].first);
    QCOMPARE(TooltipRelayIds(), relayed);
    for (size_t i = 0; i < 17; ++i) {
      const auto& [id, tip] = table[i];
      QWidget* control = w.Control(id);
      control->setEnabled(false);
      const QPoint at = control->geometry().center();
      QHelpEvent request(QEvent::ToolTip, at, w.dialog->mapToGlobal(at));
      QApplication::sendEvent(w.dialog.get(), &request);
      QVERIFY2(QToolTip::isVisible(), qPrintable(QString::number(id)));
      QCOMPARE(QToolTip::text(), tip);
      QToolTip::hideText();
      control->setEnabled(true);
    }
  }

  void everyControlHasAName() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    int named = 0;
    for (QWidget* c : w.dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (c->objectName() == lan::ui::ControlName(lan::ui::IDC_STATIC) && qobject_cast<QLabel*>(c) == nullptr) {
        continue;  // the etched line
      }
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
      QVERIFY(a != nullptr);
      QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(c->objectName()));
      ++named;
    }
    QCOMPARE(named, 31);  // the template's controls less the etched line
    auto name = [&](int id) { return QAccessible::queryAccessibleInterface(w.Control(id))->text(QAccessible::Name); };
    QCOMPARE(name(IDC_COPY), QStringLiteral("Copy"));
    QCOMPARE(name(IDC_BUFFER_SIZE), QStringLiteral("Buffer size (bytes):"));
    QCOMPARE(name(IDC_SOURCE_PATH), QStringLiteral("Source path"));
    QCOMPARE(name(IDC_FILES), QStringLiteral("0/0"));  // what it shows
    // A path box keeps its name once it holds a path, which is its value; so does its field.
    w.SetPaths(QStringLiteral("/films/a.avi"), QStringLiteral("/out"));
    for (auto [id, box] : {std::pair{IDC_SOURCE_PATH, &w.dialog->sourceBox()}, std::pair{IDC_DEST_PATH, &w.dialog->destBox()}}) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
      QCOMPARE(a->text(QAccessible::Name), id == IDC_SOURCE_PATH ? QStringLiteral("Source path") : QStringLiteral("Destination path"));
      QCOMPARE(a->text(QAccessible::Value), box->currentText());
      QCOMPARE(a->role(), QAccessible::ComboBox);
      QCOMPARE(QAccessible::queryAccessibleInterface(box->lineEdit())->text(QAccessible::Name), a->text(QAccessible::Name));
    }
    // Idle bars are empty (0), not without a value (-1).
    for (int id : {IDC_FILE_PROGRESS, IDC_TOTAL_PROGRESS}) {
      QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(w.Control(id))->valueInterface();
      QVERIFY(value != nullptr);
      QCOMPARE(value->currentValue().toInt(), 0);
    }
  }

  void tabFromTheStartWalksTheTemplatesOrder() {
    Window w(QStringLiteral("/a"));
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    QList<int> order;
    for (int i = 0; i < 11; ++i) {
      QWidget* control = QApplication::focusWidget();
      while (control != nullptr && control->parentWidget() != w.dialog.get()) control = control->parentWidget();
      order << (control != nullptr ? control->objectName().toInt() : 0);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Folded, without a destination: Copy is disabled and the settings are hidden.
    const QList<int> expected{IDC_SELECT_SOURCE, IDC_SELECT_DEST,    IDC_SOURCE_PATH, IDC_DEST_PATH,
                              IDC_ABOUT,         IDC_COPY_DIRECTORY, IDC_STOP,        IDC_COPY_BLOCK,
                              IDC_CLEAR_PATHS,   IDC_MORE,           IDC_SELECT_SOURCE};
    QCOMPARE(order, expected);
  }

  void tabWalksTheControlsInTheTemplatesOrder() {
    Window w(QStringLiteral("/a"));
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    w.dialog->destBox().setEditText(QStringLiteral("/b"));
    w.Button(IDC_MORE)->click();
    w.Control(IDC_SELECT_SOURCE)->setFocus(Qt::TabFocusReason);
    QList<int> order;
    for (int i = 0; i < 40; ++i) {
      QWidget* f = QApplication::focusWidget();
      QWidget* control = f;
      while (control != nullptr && control->parentWidget() != w.dialog.get()) control = control->parentWidget();
      const int id = control != nullptr ? control->objectName().toInt() : 0;
      if (!order.isEmpty() && id == order.first()) break;
      if (order.isEmpty() || order.last() != id) order << id;
      QTest::keyClick(f, Qt::Key_Tab);
    }
    const QList<int> expected{IDC_SELECT_SOURCE, IDC_SELECT_DEST, IDC_SOURCE_PATH, IDC_DEST_PATH, IDC_ABOUT,
                              IDC_COPY_DIRECTORY, IDC_COPY, IDC_STOP, IDC_COPY_BLOCK, IDC_CLEAR_PATHS,
                              IDC_MORE, IDC_COMPARE, IDC_BRING, IDC_RECONNECT_TIME, IDC_TRAY,
                              IDC_STAY_ON_TOP, IDC_BUFFER_SIZE, IDC_SENDTO};
    QCOMPARE(order, expected);
  }

  // Folded, "More..." shows whole and nothing of the settings below it; unfolded, every label
  // keeps a gap before its field; the switches look pushed in while on.
  void theWindowAsItLooks() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    Screenshot(*w.dialog, "blockmule-window-folded");
    QVERIFY(w.Control(IDC_MORE)->geometry().bottom() < w.dialog->height());
    for (int id : {IDC_COMPARE, IDC_BRING, IDC_RECONNECT_TIME, IDC_TRAY, IDC_STAY_ON_TOP, IDC_BUFFER_SIZE, IDC_SENDTO}) {
      QVERIFY2(!w.Control(id)->isVisible(), qPrintable(w.Control(id)->objectName()));
    }
    w.Button(IDC_MORE)->click();
    QVERIFY(w.Control(IDC_SENDTO)->isVisible());
    Screenshot(*w.dialog, "blockmule-window-unfolded");
    for (QLabel* label : w.dialog->findChildren<QLabel*>(lan::ui::ControlName(lan::ui::IDC_STATIC))) {
      QWidget* field = label->buddy();
      if (field == nullptr || label->text().isEmpty()) continue;
      const int textRight = label->x() + label->contentsRect().left() +
                            label->fontMetrics().horizontalAdvance(label->text());
      QVERIFY2(textRight + 3 <= field->x(), qPrintable(label->text()));
    }
    // On and off differ where the switch is drawn.
    auto* tray = w.Button(IDC_TRAY);
    const QImage on = tray->grab().toImage();
    tray->click();
    const QImage off = tray->grab().toImage();
    tray->click();
    int differing = 0;
    for (int y = 0; y < on.height(); ++y) {
      for (int x = 0; x < on.width(); ++x) differing += on.pixel(x, y) != off.pixel(x, y);
    }
    QVERIFY2(differing > on.width() * on.height() / 4, qPrintable(QString::number(differing)));
    // A new colour scheme tints them anew.
    QPalette dark = w.dialog->palette();
    dark.setColor(QPalette::Button, QColor(40, 40, 40));
    w.dialog->setPalette(dark);
    QVERIFY(tray->palette().color(QPalette::Button).red() < 100);

    // The About box: both links lie inside their group's frame, below its title.
    CAboutDlg about(w.dialog.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    Screenshot(about, "blockmule-about");
    auto* group = about.findChild<QGroupBox*>();
    QVERIFY(group != nullptr);
    QStyleOptionGroupBox frame;
    frame.initFrom(group);
    frame.text = group->title();
    frame.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &frame, QStyle::SC_GroupBoxLabel, group);
    const QRect inside = group->contentsRect().translated(group->pos());
    for (QLabel* link : about.findChildren<CLinkLabel*>()) {
      QVERIFY2(link->geometry().top() > title.translated(group->pos()).bottom() + 1, qPrintable(link->text()));
      QVERIFY2(inside.contains(link->geometry()), qPrintable(link->text()));
    }
    about.reject();
  }

  void theWindowMenuOffersAboutAsItsDefault() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    QString defaultEntry;
    QTimer::singleShot(50, [&] {
      auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (shown == nullptr) return;
      if (shown->defaultAction() != nullptr) defaultEntry = shown->defaultAction()->text();
      shown->close();
    });
    const QPoint at(5, w.dialog->height() - 3);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, w.dialog->mapToGlobal(at));
    QApplication::sendEvent(w.dialog.get(), &request);
    QCOMPARE(defaultEntry, QStringLiteral("&About Blockmule..."));
  }

  void theBackgroundDragsTheWindow() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    w.dialog->move(100, 100);
    const QPoint before = w.dialog->pos();
    const QPoint grip(w.dialog->width() / 2, w.dialog->height() - 4);  // beside "More...", no control
    QVERIFY(w.dialog->childAt(grip) == nullptr);
    QTest::mousePress(w.dialog.get(), Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(30, 20)),
                     QPointF(w.dialog->mapToGlobal(grip + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w.dialog.get(), &move);
    QTest::mouseRelease(w.dialog.get(), Qt::LeftButton, {}, grip + QPoint(30, 20));
    QTRY_COMPARE(w.dialog->pos(), before + QPoint(30, 20));
  }

  // The window's tray menu as the user meets it, looked up by its texts: "About Box" bold and the
  // default, "Stop" grey while idle (usable during a copy: BlockmuleCopyTest), "Exit" ends the
  // idle window as its OK command.
  void theTrayMenuGreysStopWhileIdle() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    QMenu* menu = w.dialog->tray().menu();
    QVERIFY(menu != nullptr);
    QAction* about = nullptr;
    QAction* stop = nullptr;
    QAction* exit = nullptr;
    bool stopGreyWhenShown = false;
    QTimer::singleShot(0, [&] {
      for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("About Box")) about = a;
        if (a->text() == QStringLiteral("Stop")) stop = a;
        if (a->text() == QStringLiteral("Exit")) exit = a;
      }
      stopGreyWhenShown = stop != nullptr && !stop->isEnabled();
      menu->close();
    });
    menu->exec(QPoint(10, 10));
    QVERIFY(about != nullptr && stop != nullptr && exit != nullptr);
    QCOMPARE(menu->defaultAction(), about);
    QVERIFY(about->font().bold());
    QVERIFY(stopGreyWhenShown);
    QSignalSpy finished(w.dialog.get(), &QDialog::finished);
    exit->trigger();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
    QVERIFY(!w.dialog->isVisible());
  }

  void aboutButtonTrayAndWindowMenuOpenTheAboutBox() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    for (auto open : std::initializer_list<std::function<void()>>{
             [&] { w.Button(IDC_ABOUT)->click(); },
             [&] { Q_EMIT w.dialog->tray().aboutRequested(); }}) {
      QString caption;
      QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
          caption = box->windowTitle();
          box->reject();
        }
      });
      open();
      QCOMPARE(caption, QStringLiteral("About Blockmule"));
      QVERIFY(!CAboutDlg::IsOpen());
    }
  }

  void sendToSaysWhatItMadeAndWhere() {
    QTemporaryDir home;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    Window w;
    w.Button(IDC_MORE)->click();
    bmtest::BoxAnswerer boxes;
    w.Button(IDC_SENDTO)->click();
    w.Button(IDC_SENDTO)->click();  // again: the same files, overwritten
    for (const QString& file : SendToShortcutFiles().all()) QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    QVERIFY(SendToShortcutFiles().desktopEntry.startsWith(home.path()));
    QCOMPARE(boxes.seen().size(), 2);
    const QString told = boxes.seen().first().text;
    QVERIFY2(told.startsWith(QStringLiteral("Ярлыки для отправки файла в Blockmule созданы:")), qPrintable(told));
    const SendToFiles files = SendToShortcutFiles();
    for (const QString& file : {files.desktopEntry, files.nautilusScript, files.dolphinMenu, files.nemoAction}) {
      QVERIFY2(told.contains(file), qPrintable(file));
    }
    QVERIFY(!told.contains(QStringLiteral("Не удалось")));
    // A place that takes nothing is named as not written.
    QFile::remove(files.dolphinMenu);
    QVERIFY(QDir().mkpath(files.dolphinMenu));  // a folder where the file goes
    w.Button(IDC_SENDTO)->click();
    QCOMPARE(boxes.seen().size(), 3);
    QVERIFY2(boxes.seen().last().text.endsWith(QStringLiteral("Не удалось записать:\n") + files.dolphinMenu),
             qPrintable(boxes.seen().last().text));
    qputenv("XDG_DATA_HOME", before);
  }

  void minimisingWithoutATrayIsAPlainMinimise() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    QVERIFY(w.Button(IDC_TRAY)->isChecked());
    w.dialog->showMinimized();
    QTRY_VERIFY(w.dialog->isMinimized());
    QCOMPARE(w.dialog->inTray(), BlockmuleTray::available());
    QVERIFY(!w.dialog->tray().shown() || BlockmuleTray::available());
  }

  void clearPathListsAsksAndKeepsTheChosenPaths() {
    lan::MemorySettingsStore store;
    store.CreateKey("Software\\Tinkerby's Soft");
    store.WriteString("Software\\Tinkerby's Soft", "SourcePaths", "/old1\n/old2\n\n\n\n");
    lan::blockmule::CBlockmuleDlg d(store, lan::LocalFileSystem::Instance(), QStringLiteral("/a"));
    QCOMPARE(d.sourceBox().count(), 2);
    QCOMPARE(d.sourceBox().itemText(0), QStringLiteral("/old2"));
    QCOMPARE(d.sourceBox().currentText(), QStringLiteral("/a"));
    d.destBox().setEditText(QStringLiteral("/b"));
    {
      bmtest::BoxAnswerer no([](const QString&) { return QMessageBox::No; });
      d.Control<QPushButton>(IDC_CLEAR_PATHS)->click();
      QCOMPARE(no.texts(), QStringList{QStringLiteral("Вы действительно хотите очистить список путей?")});
      QCOMPARE(no.seen().first().buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
      QCOMPARE(d.sourceBox().count(), 2);
    }
    bmtest::BoxAnswerer yes;
    d.Control<QPushButton>(IDC_CLEAR_PATHS)->click();
    QCOMPARE(d.sourceBox().count(), 0);
    QCOMPARE(d.sourceBox().currentText(), QString());
    QVERIFY(d.Control<QPushButton>(IDC_COPY)->isEnabled());  // the paths stay chosen
    QCOMPARE(store.ReadString("Software\\Tinkerby's Soft", "SourcePaths"), std::optional<std::string>("\n\n\n"));
  }

  void aDropTakesTheFirstFile() {
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(QStringLiteral("/films/a b #1.avi")), QUrl::fromLocalFile(QStringLiteral("/films/c.avi"))});
    QCOMPARE(CPathComboBox::DroppedPath(two), QStringLiteral("/films/a b #1.avi"));
    QMimeData smb;
    smb.setUrls({QUrl(QStringLiteral("smb://host/films/a%20b.avi"))});
    QCOMPARE(CPathComboBox::DroppedPath(smb), QStringLiteral("smb://host/films/a%20b.avi"));
    QMimeData text;
    text.setText(QStringLiteral("/films/x.avi\n/films/y.avi"));
    QCOMPARE(CPathComboBox::DroppedPath(text), QStringLiteral("/films/x.avi"));

    Window w(QStringLiteral("/src"));
    // Qt hands a drop only to the widget that took the drag's entry.
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &two, Qt::LeftButton, {});
    QApplication::sendEvent(&w.dialog->destBox(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &two, Qt::LeftButton, {});
    QApplication::sendEvent(&w.dialog->destBox(), &drop);
    QCOMPARE(w.dialog->destPath(), QStringLiteral("/films/a b #1.avi"));
    QVERIFY(w.Button(IDC_COPY)->isEnabled());
  }
};

int RunBlockmuleWindowTest(int argc, char** argv) {
  BlockmuleWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "BlockmuleWindowTest.moc"
