// The copier's window at rest: the control table, the command line, the help, the check boxes,
// field validation, the browse buttons, the log's rules, the About box.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QRegularExpression>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QAccessible>

#include "FetchwiseTestSupport.h"
#include "fetchwise/engine/BufferLimit.h"
#include "fetchwise/engine/Sources.h"
#include "fetchwise/ui/CFetchwiseApp.h"
#include "fetchwise/ui/HelpText.h"

using namespace lan::fetchwise;
using fwtest::Window;

namespace {

QString Shown(QString text) { return text.remove(QLatin1Char('\r')); }

}  // namespace

class FetchwiseDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void everyControlHasItsIdTextPlaceAndState_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    auto row = [](int id, const char* cls, const char* text, QRect r, bool enabled = true,
                  bool visible = true) {
      QTest::addRow("%d", id) << id << QString::fromLatin1(cls) << QString::fromUtf8(text) << r
                              << enabled << visible;
    };
    row(IDC_SOURCE, "QLineEdit", "", QRect(5, 15, 120, 14));
    row(IDC_DESTINATION, "QLineEdit", "", QRect(5, 40, 120, 14));
    row(IDC_BROWSE_SOURCE_FOLDER, "QPushButton", "Из папки", QRect(5, 60, 40, 15));
    row(IDC_BROWSE_SOURCE_FILES, "QPushButton", "Из файла", QRect(45, 60, 40, 15));
    row(IDC_BROWSE_DESTINATION, "QPushButton", "&Куда", QRect(85, 60, 40, 15));
    row(IDC_LOG, "QPlainTextEdit", "", QRect(5, 80, 320, 120));
    row(IDC_START, "QPushButton", "&Начать", QRect(5, 230, 50, 14));
    row(IDC_PAUSE, "QPushButton", "&Пауза", QRect(60, 230, 50, 14), false);
    row(IDC_SKIP, "QPushButton", "П&ропустить", QRect(115, 230, 50, 14), false);
    row(IDC_SCAN, "QPushButton", "Сканировать", QRect(220, 230, 50, 14), false);
    row(IDC_EXIT, "QPushButton", "&Выход", QRect(275, 230, 50, 14));
    row(IDC_COPY_BY_PARTS, "QCheckBox", "Copy by parts", QRect(10, 260, 59, 10));
    row(IDC_REGET, "QCheckBox", "ReGet", QRect(71, 260, 35, 10), false);
    row(IDC_HEADER, "QLineEdit", "1024", QRect(139, 260, 36, 12), false);
    row(IDC_PART_NUMBER, "QLineEdit", "1", QRect(208, 260, 28, 12), false);
    row(IDC_PART_SIZE, "QLineEdit", "104857600", QRect(277, 260, 47, 12), false);
    row(IDC_BUFFER_SIZE, "QLineEdit", "1048576", QRect(205, 20, 42, 14));
    row(IDC_RECONNECT_LIMIT, "QLineEdit", "300", QRect(205, 35, 42, 14));
    row(IDC_CHECK_CYCLES, "QLineEdit", "1", QRect(205, 50, 42, 14));
    row(IDC_CHECK_AFTER_COPY, "QCheckBox", "Check after copy", QRect(250, 20, 70, 10));
    row(IDC_SKIP_UNREADABLE, "QCheckBox", "Skip unreadable", QRect(250, 35, 67, 10));
    row(IDC_VERIFY, "QCheckBox", "Verify (CRC-32)", QRect(250, 50, 70, 10));
    row(IDC_FILE_LABEL, "QLabel", "File :", QRect(5, 205, 60, 8));
    row(IDC_FILE_PROGRESS, "QProgressBar", "", QRect(70, 205, 255, 10));
    row(IDC_TOTAL_LABEL, "QLabel", "Total :", QRect(5, 215, 60, 8));
    row(IDC_TOTAL_PROGRESS, "QProgressBar", "", QRect(70, 215, 255, 10));
    row(IDC_APPEND_LOG, "QPushButton", "u", QRect(325, 240, 6, 6), true, false);
  }
  void everyControlHasItsIdTextPlaceAndState() {
    QFETCH(int, id);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QRect, units);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    Window w;
    w.dialog->show();
    QWidget* c = w.Control(id);
    QVERIFY(c != nullptr);
    QCOMPARE(QString::fromLatin1(c->metaObject()->className()), className);
    QString shown;
    if (auto* b = qobject_cast<QAbstractButton*>(c)) shown = b->text();
    if (auto* e = qobject_cast<QLineEdit*>(c)) shown = e->text();
    if (auto* l = qobject_cast<QLabel*>(c)) shown = l->text();
    QCOMPARE(shown, text);
    QCOMPARE(c->geometry(), w.dialog->units().ToPixels(units));
    QCOMPARE(c->isEnabled(), enabled);
    QCOMPARE(c->isVisible(), visible);
    if (visible) QVERIFY2(!c->accessibleName().isEmpty(), "no accessible name");
  }

  void theDialogItselfAndItsBars() {
    Window w;
    QCOMPARE(w.dialog->windowTitle(), QStringLiteral("Fetchwise"));
    QCOMPARE(w.dialog->accessibleName(), QStringLiteral("Fetchwise"));
    QCOMPARE(w.dialog->size(), QSize(w.dialog->units().ToPixelsX(333), w.dialog->units().ToPixelsY(281)));
    QVERIFY(!(w.dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    for (int id : {IDC_FILE_PROGRESS, IDC_TOTAL_PROGRESS}) {
      auto* bar = w.Control<QProgressBar>(id);
      QCOMPARE(bar->minimum(), 0);
      QCOMPARE(bar->maximum(), 1000);
    }
    QCOMPARE(w.Control(IDC_LOG)->accessibleName(), QStringLiteral("Log"));
    QCOMPARE(w.Control(IDC_SOURCE)->accessibleName(), QStringLiteral("Источник :"));
    QCOMPARE(w.Control(IDC_PART_NUMBER)->accessibleName(), QStringLiteral("Part N :"));
    QVERIFY(w.Control<QPlainTextEdit>(IDC_LOG)->isReadOnly());
    QVERIFY(w.Button(IDC_START)->isDefault());
    auto groups = w.dialog->findChildren<QGroupBox*>();
    QCOMPARE(groups.size(), 2);
    fwtest::Screenshot(*w.dialog, QStringLiteral("fetchwise-idle"));
  }

  // Speed and time left: on the bars once a second of progress was seen (none before), the
  // job's time left in the caption too, and the same words for screen readers.
  void theBarsShowTheSpeedAndTheTimeLeft() {
    Window w;
    ProgressSnapshot p{1, 2, 100, 10'000'000, 1'000'000, 1'000'000, 8'000'000, "//FILMBOX/films/a.avi"};
    w.dialog->ShowProgress(p);
    auto* fileBar = w.Control<QProgressBar>(IDC_FILE_PROGRESS);
    auto* totalBar = w.Control<QProgressBar>(IDC_TOTAL_PROGRESS);
    QVERIFY(!fileBar->isTextVisible() && !totalBar->isTextVisible());
    QTest::qWait(1100);
    p.bytesDone = p.fileBytes = 3'000'000;
    w.dialog->ShowProgress(p);
    const QRegularExpression left(QStringLiteral("^\\d+:\\d\\d left$"));
    QVERIFY2(left.match(fileBar->format()).hasMatch(), qPrintable(fileBar->format()));
    QVERIFY(fileBar->isTextVisible());
    const QRegularExpression rate(QStringLiteral("^\\d+(\\.\\d)? (B|kB|MB)/s, \\d+:\\d\\d left$"));
    QVERIFY2(rate.match(totalBar->format()).hasMatch(), qPrintable(totalBar->format()));
    QCOMPARE(totalBar->accessibleDescription(), totalBar->format());
    const QRegularExpression caption(QStringLiteral("^ 30% - \\d+:\\d\\d left - //FILMBOX/films/a.avi$"));
    QVERIFY2(caption.match(w.dialog->windowTitle()).hasMatch(), qPrintable(w.dialog->windowTitle()));
    fwtest::Screenshot(*w.dialog, QStringLiteral("fetchwise-speed"));

    // Aborted (or ended), the job has no speed and no time left; where it got to stays.
    w.job.running = true;
    w.job.threadFinished = false;
    w.dialog->OnStartAbort();
    w.job.threadFinished = true;
    QVERIFY(!fileBar->isTextVisible() && !totalBar->isTextVisible());
    QCOMPARE(totalBar->accessibleDescription(), QString());
    QCOMPARE(w.dialog->windowTitle(), QStringLiteral(" 30% - //FILMBOX/films/a.avi"));
    QCOMPARE(totalBar->value(), 300);
  }

  void aTabWalkMeetsOnlyNamedControlsInTheTablesOrder() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    QCheckBox* byParts = w.Control<QCheckBox>(IDC_COPY_BY_PARTS);
    byParts->click();  // the part fields take part in the walk too
    w.Field(IDC_SOURCE)->setFocus();
    QStringList names;
    QList<int> ids;
    for (int i = 0; i < 40; ++i) {
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus != nullptr);
      QVERIFY2(!focus->accessibleName().isEmpty(), qPrintable(focus->objectName()));
      if (!ids.isEmpty() && focus->objectName().toInt() == ids.first()) break;
      ids << focus->objectName().toInt();
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    QList<int> want = {IDC_SOURCE, IDC_DESTINATION, IDC_BROWSE_SOURCE_FOLDER,
                       IDC_BROWSE_SOURCE_FILES, IDC_BROWSE_DESTINATION, IDC_LOG, IDC_START,
                       IDC_EXIT, IDC_COPY_BY_PARTS, IDC_REGET, IDC_HEADER, IDC_PART_NUMBER,
                       IDC_PART_SIZE, IDC_BUFFER_SIZE, IDC_RECONNECT_LIMIT, IDC_CHECK_CYCLES,
                       IDC_CHECK_AFTER_COPY, IDC_SKIP_UNREADABLE, IDC_VERIFY};
    QCOMPARE(ids, want);
  }

  // Backwards too, from the log: every stop named, none of them the hidden button.
  void aShiftTabWalkFromTheLogMeetsOnlyNamedControls() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    w.Control(IDC_LOG)->setFocus();
    for (int i = 0; i < 20; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus != nullptr && focus->window() == w.dialog.get());
      QVERIFY2(!focus->accessibleName().isEmpty(), qPrintable(focus->objectName()));
      QVERIFY(focus != w.Control(IDC_APPEND_LOG));
    }
  }

  // What screen readers are given: the hidden button is not among the window's controls, and
  // the idle bars read 0, not the -1 of a reset bar.
  void screenReadersMeetNeitherTheHiddenButtonNorBarsAtMinusOne() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w.dialog.get());
    QVERIFY(window != nullptr);
    bool sawLog = false;
    for (int i = 0; i < window->childCount(); ++i) {
      QAccessibleInterface* child = window->child(i);
      QVERIFY(child->object() != w.Control(IDC_APPEND_LOG));
      sawLog = sawLog || child->object() == w.Control(IDC_LOG);
    }
    QVERIFY(sawLog);
    QVERIFY(w.Control(IDC_APPEND_LOG)->focusPolicy() == Qt::NoFocus);
    for (int id : {IDC_FILE_PROGRESS, IDC_TOTAL_PROGRESS}) {
      auto* bar = w.Control<QProgressBar>(id);
      QCOMPARE(bar->value(), 0);
      QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(bar)->valueInterface();
      QVERIFY(value != nullptr);
      QCOMPARE(value->currentValue().toInt(), 0);
    }
  }

  // Every label shows its text whole, every part field the largest value it is given, and the
  // part row sits inside its frame, below the frame's top line.
  void labelsAndFieldsShowTheirTextsWholeInsideTheirFrames() {
    Window w;
    QTest::mouseClick(w.Control<QCheckBox>(IDC_COPY_BY_PARTS), Qt::LeftButton);
    w.Field(IDC_PART_NUMBER)->setText(QStringLiteral("65535"));
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    for (QLabel* label : w.dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
      if (label->text().isEmpty()) continue;
      QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
    }
    for (int id : {IDC_HEADER, IDC_PART_NUMBER, IDC_PART_SIZE, IDC_BUFFER_SIZE}) {
      QLineEdit* field = w.Field(id);
      QStyleOptionFrame option;
      option.initFrom(field);
      option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
      const QRect inside = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
      const int room = inside.width() - field->textMargins().left() - field->textMargins().right() - 4;
      const QString widest = id == IDC_BUFFER_SIZE ? QStringLiteral("10485760") : field->text();
      QVERIFY2(field->fontMetrics().horizontalAdvance(widest) <= room,
               qPrintable(QStringLiteral("%1: %2").arg(id).arg(widest)));
    }
    QGroupBox* parts = nullptr;
    for (QGroupBox* g : w.dialog->findChildren<QGroupBox*>()) {
      if (g->title() == QStringLiteral("Взять часть")) parts = g;
    }
    QVERIFY(parts != nullptr);
    QStyleOptionGroupBox option;
    option.initFrom(parts);
    option.text = parts->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect frame = parts->style()
                            ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, parts)
                            .translated(parts->pos());
    QVERIFY(frame.right() < w.dialog->width());
    for (int id : {IDC_COPY_BY_PARTS, IDC_REGET, IDC_HEADER, IDC_PART_NUMBER, IDC_PART_SIZE}) {
      const QRect c = w.Control(id)->geometry();
      QVERIFY2(c.top() > frame.top() + 1 && c.bottom() < frame.bottom() && c.left() > frame.left() &&
                   c.right() < frame.right(),
               qPrintable(QString::number(id)));
    }
    for (QLabel* label : w.dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
      if (!frame.intersects(label->geometry())) continue;
      QVERIFY2(frame.contains(label->geometry()) && label->geometry().top() > frame.top() + 1,
               qPrintable(label->text()));
    }
    fwtest::Screenshot(*w.dialog, QStringLiteral("fetchwise-parts"));
  }

  void theCommandLineIsTheSourceTextAndNothingStarts() {
    const QString film = QStringLiteral("\\\\FILMBOX\\films\\Series\\(1999) Film.avi");
    const QString text = CFetchwiseApp::SourceTextFrom(
        {QStringLiteral("Fetchwise"), film, QStringLiteral("/tmp/a"), QStringLiteral("//MUSICBOX/music")});
    QCOMPARE(text, "\"" + film + "\" /tmp/a //MUSICBOX/music");
    Window w(text);
    QCOMPARE(w.Field(IDC_SOURCE)->text(), text);
    QCOMPARE(w.dialog->logText(), HelpText() + film + "\r\n/tmp/a\r\n//MUSICBOX/music\r\n");
    QCOMPARE(Shown(w.dialog->logText()), w.Control<QPlainTextEdit>(IDC_LOG)->toPlainText());
    QCOMPARE(w.job.sources.size(), size_t(3));
    QCOMPARE(QString::fromStdString(w.job.sources[0]), film);
    QTest::qWait(100);
    QVERIFY(!w.job.running);
    QCOMPARE(w.Count("buf_size"), 0);
    QCOMPARE(w.Button(IDC_START)->text(), QStringLiteral("&Начать"));
  }

  void theLogOpensAtItsTop() {
    Window w(QStringLiteral("/a /b /c /d /e /f /g /h /i /j /k /l /m /n /o /p /q /r /s /t"));
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.dialog.get()));
    QScrollBar* bar = w.Control<QPlainTextEdit>(IDC_LOG)->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    QVERIFY(w.Control<QPlainTextEdit>(IDC_LOG)->textCursor().atStart());
  }

  void noArgumentsListNothing() {
    QCOMPARE(CFetchwiseApp::SourceTextFrom({QStringLiteral("Fetchwise")}), QString());
    Window w;
    QCOMPARE(w.dialog->logText(), HelpText());
  }

  void theHelpBeginsWithTheBannerAndKeepsItsSections() {
    const QString help = HelpText();
    QRegularExpression banner(QStringLiteral(
        "^      \\*\\*\\*   Fetchwise by Sorrelby, build [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}, "
        "[0-9]{2}:[0-9]{2}:[0-9]{2}   \\*\\*\\*\r\n"));
    QVERIFY2(banner.match(help).hasMatch(), qPrintable(help.left(80)));
    for (const char* section : {"ВОЗМОЖНОСТИ", "СЛАБОЕ МЕСТО", "КАК ПОЛЬЗОВАТЬСЯ", "ПАРАМЕТРЫ",
                                "Copy by parts", "ReGet", "ЗАМЕЧАНИЯ", "СПАСИБО"}) {
      QVERIFY2(help.contains(QString::fromUtf8(section)), section);
    }
    QVERIFY(help.endsWith(QStringLiteral("\r\n")));
    QCOMPARE(help.count(QStringLiteral("\r\n")), help.count(QLatin1Char('\n')));
    QVERIFY(help.size() < CFetchwiseDlg::kLogClearAt / 2);
  }

  void checkAfterCopySetsTheBufferAndLocksIt() {
    Window w;
    QCheckBox* check = w.Control<QCheckBox>(IDC_CHECK_AFTER_COPY);
    QLineEdit* buffer = w.Field(IDC_BUFFER_SIZE);
    buffer->setText(QStringLiteral("65536"));
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(buffer->text(), QStringLiteral("10485760"));
    QVERIFY(!buffer->isEnabled());
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(buffer->text(), QStringLiteral("1048576"));
    QVERIFY(buffer->isEnabled());
  }

  void copyByPartsEnablesItsFourFields() {
    Window w;
    QCheckBox* parts = w.Control<QCheckBox>(IDC_COPY_BY_PARTS);
    const QList<int> fields = {IDC_REGET, IDC_HEADER, IDC_PART_NUMBER, IDC_PART_SIZE};
    for (bool on : {true, false, true}) {
      QTest::mouseClick(parts, Qt::LeftButton);
      for (int id : fields) QCOMPARE(w.Control(id)->isEnabled(), on);
      QCOMPARE(w.dialog->LivePartSettings().copyByParts, on);
    }
  }

  void aRefusedFieldIsNamedAndTheJobDoesNotStart_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString positive = QStringLiteral("Please enter a positive integer.");
    const QString part = QStringLiteral("Please enter an integer between 1 and 65535.");
    QTest::addRow("buffer letters") << int(IDC_BUFFER_SIZE) << "abc" << positive;
    QTest::addRow("buffer negative") << int(IDC_BUFFER_SIZE) << "-5" << positive;
    QTest::addRow("buffer empty") << int(IDC_BUFFER_SIZE) << "" << positive;
    QTest::addRow("buffer past 32 bits") << int(IDC_BUFFER_SIZE) << "4294967296" << positive;
    QTest::addRow("buffer too big to have")
        << int(IDC_BUFFER_SIZE) << QString::number(qulonglong(LargestBuffer()) + 1)
        << QStringLiteral("Please enter an integer between 0 and %1.").arg(LargestBuffer());
    QTest::addRow("reconnect fraction") << int(IDC_RECONNECT_LIMIT) << "1.5" << positive;
    QTest::addRow("cycles blank") << int(IDC_CHECK_CYCLES) << " " << positive;
    QTest::addRow("header sign") << int(IDC_HEADER) << "+1" << positive;
    QTest::addRow("part 0") << int(IDC_PART_NUMBER) << "0" << part;
    QTest::addRow("part 65536") << int(IDC_PART_NUMBER) << "65536" << part;
    QTest::addRow("part letters") << int(IDC_PART_NUMBER) << "x" << positive;
    QTest::addRow("part size markup") << int(IDC_PART_SIZE) << "<b>1</b>" << positive;
  }
  void aRefusedFieldIsNamedAndTheJobDoesNotStart() {
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QTemporaryDir dir;
    fwtest::WriteFile(dir.filePath("a.bin"), 10);
    Window w("\"" + dir.filePath("a.bin") + "\"");
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    w.Field(IDC_DESTINATION)->setText(dir.filePath("out"));
    QTest::mouseClick(w.Control<QCheckBox>(IDC_COPY_BY_PARTS), Qt::LeftButton);  // part fields open
    w.Field(id)->setText(text);
    fwtest::SeenBox seen;
    fwtest::AnswerNextBox(seen);
    w.PressEnter();
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.caption, QStringLiteral("Fetchwise"));
    QCOMPARE(w.dialog->focusWidget(), w.Control(id));
    QTest::qWait(50);
    QVERIFY(!w.job.running);
    QVERIFY(w.job.threadFinished);
    QCOMPARE(w.Count("buf_size"), 0);
    QCOMPARE(w.Button(IDC_START)->text(), QStringLiteral("&Начать"));
  }

  void theFieldsBeforeARefusedOneAreRead() {
    Window w;
    w.Field(IDC_RECONNECT_LIMIT)->setText(QStringLiteral("77"));
    w.Field(IDC_CHECK_CYCLES)->setText(QStringLiteral("many"));
    fwtest::SeenBox seen;
    fwtest::AnswerNextBox(seen);
    QVERIFY(!w.dialog->UpdateData(true));
    QVERIFY(seen.shown);
    w.Field(IDC_RECONNECT_LIMIT)->setText(QStringLiteral("5"));
    w.dialog->UpdateData(false);  // the variable kept what was read before the refusal
    QCOMPARE(w.Field(IDC_RECONNECT_LIMIT)->text(), QStringLiteral("77"));
  }

  void disabledPartFieldsNeverStopAJob() {
    // Copy by parts off: a Part N the user cannot reach to mend is not held against Start.
    QTemporaryDir dir;
    Window w(dir.filePath("nothing here"));
    w.Field(IDC_RECONNECT_LIMIT)->setText(QStringLiteral("0"));
    w.Field(IDC_DESTINATION)->setText(dir.filePath("out"));
    QTest::mouseClick(w.Control<QCheckBox>(IDC_COPY_BY_PARTS), Qt::LeftButton);
    w.Field(IDC_PART_NUMBER)->setText(QStringLiteral("0"));
    QTest::mouseClick(w.Control<QCheckBox>(IDC_COPY_BY_PARTS), Qt::LeftButton);
    QVERIFY(!w.Field(IDC_PART_NUMBER)->isEnabled());
    w.dialog->OnStartAbort();
    QVERIFY(fwtest::WaitUntil([&] { return w.job.threadFinished && w.Count("buf_size") == 1; }));
    QCOMPARE(w.dialog->LivePartSettings().partNumber, 1u);
  }

  void theSourceFolderButtonReplacesOrWithShiftAppends() {
    Window w;
    QStringList preselected;
    QStringList answers = {"/data/A dir", "/data/B", ""};
    w.dialog->SetPickers({[&](QWidget*, const QString& title, const QString& preselect) {
                            [&] { QCOMPARE(title, QStringLiteral("Choose Source Dir")); }();
                            preselected << preselect;
                            return answers.takeFirst();
                          },
                          [](QWidget*) { return QStringList(); }});
    w.Field(IDC_SOURCE)->setText(QStringLiteral("old"));
    QPushButton* button = w.Button(IDC_BROWSE_SOURCE_FOLDER);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(w.Field(IDC_SOURCE)->text(), QStringLiteral("\"/data/A dir\" "));
    QTest::mouseClick(button, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(w.Field(IDC_SOURCE)->text(), QStringLiteral("\"/data/A dir\"  \"/data/B\""));
    QCOMPARE(ParseSources(w.Field(IDC_SOURCE)->text().toStdString()),
             std::vector<std::string>({"/data/A dir", "/data/B"}));
    QTest::mouseClick(button, Qt::LeftButton);  // Cancel: nothing changes
    QCOMPARE(w.Field(IDC_SOURCE)->text(), QStringLiteral("\"/data/A dir\"  \"/data/B\""));
    QCOMPARE(preselected, QStringList({"", "/data/A dir", "/data/B"}));
  }

  void theSourceFilesButtonListsEachFileQuoted() {
    Window w;
    QList<QStringList> answers = {{"/x/a b.avi", "/x/c.avi"}, {"/y/d.avi"}, {}};
    w.dialog->SetPickers({[](QWidget*, const QString&, const QString&) { return QString(); },
                          [&](QWidget*) { return answers.takeFirst(); }});
    QPushButton* button = w.Button(IDC_BROWSE_SOURCE_FILES);
    // By keyboard: Space on the focused button, with Shift for the second.
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(w.Field(IDC_SOURCE)->text(), QStringLiteral("\"/x/a b.avi\" \"/x/c.avi\" "));
    QTest::keyClick(button, Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(w.Field(IDC_SOURCE)->text(),
             QStringLiteral("\"/x/a b.avi\" \"/x/c.avi\"  \"/y/d.avi\" "));
    QTest::keyClick(button, Qt::Key_Space);  // Cancel
    QCOMPARE(ParseSources(w.Field(IDC_SOURCE)->text().toStdString()),
             std::vector<std::string>({"/x/a b.avi", "/x/c.avi", "/y/d.avi"}));
  }

  void theDestinationButtonPreselectsTheField() {
    Window w;
    QStringList seen;
    QStringList answers = {"/dest/one", ""};
    w.dialog->SetPickers({[&](QWidget*, const QString& title, const QString& preselect) {
                            seen << title + "|" + preselect;
                            return answers.takeFirst();
                          },
                          [](QWidget*) { return QStringList(); }});
    w.Field(IDC_DESTINATION)->setText(QStringLiteral("/typed"));
    QTest::mouseClick(w.Button(IDC_BROWSE_DESTINATION), Qt::LeftButton);
    QCOMPARE(w.Field(IDC_DESTINATION)->text(), QStringLiteral("/dest/one"));
    QTest::mouseClick(w.Button(IDC_BROWSE_DESTINATION), Qt::LeftButton);
    QCOMPARE(w.Field(IDC_DESTINATION)->text(), QStringLiteral("/dest/one"));
    QCOMPARE(seen, QStringList({"Choose Destination Dir|/typed", "Choose Destination Dir|/dest/one"}));
  }

  void aBrowseButtonAfterARefusedFieldOpensNoPicker() {
    Window w;
    int pickers = 0;
    w.dialog->SetPickers({[&](QWidget*, const QString&, const QString&) { ++pickers; return QString("/z"); },
                          [&](QWidget*) { ++pickers; return QStringList(); }});
    w.Field(IDC_BUFFER_SIZE)->setText(QStringLiteral("lots"));
    fwtest::SeenBox seen;
    fwtest::AnswerNextBox(seen);
    QTest::mouseClick(w.Button(IDC_BROWSE_DESTINATION), Qt::LeftButton);
    QVERIFY(seen.shown);
    QCOMPARE(pickers, 0);
    QCOMPARE(w.Field(IDC_DESTINATION)->text(), QString());
  }

  void theLogFollowsItsRules_data() {
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("tail");  // what follows the help text
    QTest::addRow("status line") << QStringList{"a"} << "a";
    QTest::addRow("status replaced") << QStringList{"a", "bb"} << "bb";
    QTest::addRow("finished line stays") << QStringList{"a\r\n", "b"} << "a\r\nb";
    QTest::addRow("below a status line") << QStringList{"a", "\r\nb"} << "a\r\nb";
    QTest::addRow("status after below") << QStringList{"a", "\r\nb", "c"} << "a\r\nc";
    QTest::addRow("empty message") << QStringList{"a", ""} << "";
    QTest::addRow("two lines in one") << QStringList{"x\r\ny", "z"} << "x\r\nz";
    QTest::addRow("printf and markup shown as is")
        << QStringList{"100% <b>%s</b> %d\r\n"} << "100% <b>%s</b> %d\r\n";
    QTest::addRow("lone feed") << QStringList{"\r\n"} << "\r\n";
  }
  void theLogFollowsItsRules() {
    QFETCH(QStringList, messages);
    QFETCH(QString, tail);
    Window w;
    for (const QString& m : messages) w.dialog->LogMessage(m);
    QCOMPARE(w.dialog->logText(), HelpText() + tail);
    QCOMPARE(w.Control<QPlainTextEdit>(IDC_LOG)->toPlainText(), Shown(HelpText() + tail));
  }

  void theLogIsEmptiedBeforeItReaches29000Characters() {
    Window w;
    const QString line = QString(97, QLatin1Char('x')) + "\r\n";  // 99 characters
    int clears = 0;
    qsizetype longest = 0, previous = w.dialog->logText().size();
    for (int i = 0; i < 700; ++i) {
      w.dialog->LogMessage(i % 3 == 0 ? line.left(50) : "\r\n" + line);
      const qsizetype now = w.dialog->logText().size();
      clears += now < previous;
      longest = std::max(longest, now);
      previous = now;
    }
    QVERIFY(longest < 29000);
    QVERIFY(clears >= 2);
    QCOMPARE(w.Control<QPlainTextEdit>(IDC_LOG)->toPlainText(), Shown(w.dialog->logText()));
    // The message that did not fit is the first thing after the clearing.
    Window again;
    const qsizetype room = 29000 - again.dialog->logText().size();
    again.dialog->LogMessage(QString(room - 2, QLatin1Char('y')));  // status: length + m < 29000
    QVERIFY(again.dialog->logText().startsWith(QStringLiteral("      ***")));
    again.dialog->LogMessage(QStringLiteral("\r\nlast"));
    QCOMPARE(again.dialog->logText(), QStringLiteral("\r\nlast"));
  }

  void theAboutBoxOpensOnF1AndFromTheWindowsMenus() {
    Window w;
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    QString caption, version;
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr) return;
      caption = box->windowTitle();
      if (auto* l = box->findChild<QLabel*>(QString::number(IDC_ABOUT_VERSION))) version = l->text();
      fwtest::Screenshot(*box, QStringLiteral("fetchwise-about"));
      QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::keyClick(w.Field(IDC_SOURCE), Qt::Key_F1);
    QCOMPARE(caption, QStringLiteral("About Fetchwise"));
    QCOMPARE(version, QStringLiteral("Fetchwise Version 1.0"));

    // Right-click on the window and on the log box: both menus hold the entry.
    for (QWidget* target : {static_cast<QWidget*>(w.dialog.get()),
                            w.Control<QPlainTextEdit>(IDC_LOG)->viewport()}) {
      QStringList entries;
      QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (QAction* a : menu->actions()) entries << a->text();
        menu->close();
      });
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
      if (target == w.dialog.get()) {
        QApplication::sendEvent(target, &event);
      } else {
        emit w.Control<QPlainTextEdit>(IDC_LOG)->customContextMenuRequested(QPoint(5, 5));
      }
      QVERIFY2(entries.contains(QStringLiteral("&About Fetchwise...")), qPrintable(entries.join("|")));
    }
  }
};

int RunFetchwiseDialogTest(int argc, char** argv) {
  FetchwiseDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FetchwiseDialogTest.moc"
