// The copier's window from one job to the next: the log's one rule (Cyrillic counted as the box
// counts it), a new job's empty progress, the Start button's captions, Exit while the copy
// thread is stuck on a silent server (the window run as the program runs it, through exec()),
// the files not copied and Retry failed, Verify, the options kept between runs.

#include <QAccessible>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <unistd.h>

#include "FetchwiseTestSupport.h"
#include "common/settings/MemorySettingsStore.h"
#include "fetchwise/engine/LogModel.h"
#include "fetchwise/ui/HelpText.h"

using namespace lan::fetchwise;
using fwtest::Window;

namespace {

constexpr int kJobWait = 60000;

bool JobOver(const Window& w) { return w.job.threadFinished && !w.job.running; }

QString AsShown(QString text) { return text.remove(QLatin1Char('\r')); }

}  // namespace

class FetchwiseJobEndTest : public QObject {
  Q_OBJECT
 private slots:
  // The window and the log's rules, fed the same Cyrillic messages, never differ: not in the
  // text, not in where the log is emptied (by the box's count, two bytes a letter in UTF-8),
  // not where a message longer than the box is cut.
  void theLogBoxAndTheLogsRulesAgreeOnCyrillicText() {
    Window w;
    LogModel rules;
    rules.Append(HelpText().toStdString());
    const QString word = QStringLiteral("Фильм «Сталкер» 𝄞 ");  // a letter beyond the BMP too
    QStringList messages;
    for (int i = 0; i < 2500; ++i) {
      const QString line = word.repeated(1 + i % 5);
      messages << (i % 4 == 0 ? line : QStringLiteral("\r\n") + line);
    }
    messages << QStringLiteral("\r\n") + QStringLiteral("ж").repeated(40000);  // past the box's limit
    int clears = 0;
    qsizetype previous = w.dialog->logText().size();
    for (const QString& m : messages) {
      // Where the box's own count says the log must be emptied first.
      const bool mustClear = previous + m.size() >= CFetchwiseDlg::kLogClearAt;
      w.dialog->LogMessage(m);
      const LogModel::Edit edit = rules.Append(m.toStdString());
      QCOMPARE(edit.cleared, mustClear);
      clears += mustClear;
      QCOMPARE(w.dialog->logText(), QString::fromStdString(rules.text()));
      QCOMPARE(qsizetype(rules.length()), w.dialog->logText().size());
      QVERIFY(w.dialog->logText().size() <= CFetchwiseDlg::kLogLimit);
      previous = w.dialog->logText().size();
    }
    QVERIFY(clears >= 3);
    QCOMPARE(w.Control<QPlainTextEdit>(IDC_LOG)->toPlainText(), AsShown(w.dialog->logText()));
    // The long message was cut at the limit.
    QCOMPARE(w.dialog->logText().size(), qsizetype(CFetchwiseDlg::kLogLimit));
  }

  void aNewJobStartsFromEmptyBarsAndTheStartButtonSaysWhatItDoes() {
    QTemporaryDir dir;
    fwtest::WriteFile(dir.filePath("a.bin"), 3 * 1048576);
    Window w("\"" + dir.filePath("a.bin") + "\"");
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    auto* start = w.Button(IDC_START);
    QCOMPARE(start->accessibleName(), QStringLiteral("Начать"));
    w.Field(IDC_DESTINATION)->setText(dir.filePath("out"));
    w.PressEnter();
    QCOMPARE(start->text(), QStringLiteral("&Abort"));
    QCOMPARE(start->accessibleName(), QStringLiteral("Abort"));
    QVERIFY(fwtest::WaitUntil([&] { return JobOver(w); }, kJobWait));
    QCOMPARE(start->text(), QStringLiteral("&Start"));
    QCOMPARE(start->accessibleName(), QStringLiteral("Start"));
    QCOMPARE(w.Control<QProgressBar>(IDC_FILE_PROGRESS)->value(), 1000);

    // The next job: its first look is its own, before the copy thread says anything.
    w.faulty.HangReadAt(dir.filePath("a.bin").toStdString(), 0);
    QFile::remove(dir.filePath("out/a.bin"));
    w.PressEnter();
    for (int id : {IDC_FILE_PROGRESS, IDC_TOTAL_PROGRESS}) QCOMPARE(w.Control<QProgressBar>(id)->value(), 0);
    QCOMPARE(w.Control<QLabel>(IDC_FILE_LABEL)->text(), QStringLiteral("File (0/0)   0%"));
    QCOMPARE(w.Control<QLabel>(IDC_TOTAL_LABEL)->text(), QStringLiteral("Total   0%"));
    QCOMPARE(w.Control<QLabel>(IDC_FILE_LABEL)->accessibleName(), QStringLiteral("File (0/0)   0%"));
    fwtest::Screenshot(*w.dialog, QStringLiteral("fetchwise-second-job"));
    w.PressEnter();  // Abort
    w.faulty.ReleaseHungReads();
    QVERIFY(fwtest::WaitUntil([&] { return JobOver(w); }, kJobWait));
  }

  // The program's own way: exec(), driven from inside. The copy thread hangs in a read that
  // nothing interrupts (Check after copy reads on that thread); Exit closes the window anyway.
  void exitWhileTheCopyThreadIsStuckOnASilentServerClosesTheWindow() {
    QTemporaryDir dir;
    fwtest::WriteFile(dir.filePath("film.avi"), 3 * 1048576);
    Window w("\"" + dir.filePath("film.avi") + "\"");
    w.faulty.HangReadAt(dir.filePath("film.avi").toStdString(), 100);
    w.Field(IDC_DESTINATION)->setText(dir.filePath("out"));
    w.Control<QCheckBox>(IDC_CHECK_AFTER_COPY)->click();
    bool stuckAtExit = false;
    QTimer::singleShot(0, w.dialog.get(), [&] {
      w.PressEnter();
      QVERIFY(fwtest::WaitUntil([&] { return w.faulty.HungReads() == 1; }, kJobWait));
      stuckAtExit = !w.job.threadFinished;
      QTest::mouseClick(w.Button(IDC_EXIT), Qt::LeftButton);
    });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(w.dialog->exec(), int(lan::ui::IDCANCEL));
    QVERIFY(stuckAtExit);
    QVERIFY(!w.job.threadFinished);  // the window did not wait for it
    QVERIFY2(clock.elapsed() < 30000, "a generous bound: the window waited for the copy thread");
    QVERIFY(w.dialog->logText().contains(QStringLiteral("Wait until copy thread exits...")));
    w.faulty.ReleaseHungReads();
    QVERIFY(fwtest::WaitUntil([&] { return w.job.threadFinished.load(); }, kJobWait));
  }

  void exitDuringAJobWhoseThreadEndsClosesWithoutASecondExit() {
    QTemporaryDir dir;
    fwtest::WriteFile(dir.filePath("film.avi"), 3 * 1048576);
    Window w("\"" + dir.filePath("film.avi") + "\"");
    w.faulty.HangReadAt(dir.filePath("film.avi").toStdString(), 1048576 + 10);
    w.Field(IDC_DESTINATION)->setText(dir.filePath("out"));
    QTimer::singleShot(0, w.dialog.get(), [&] {
      w.PressEnter();
      QVERIFY(fwtest::WaitUntil([&] { return w.faulty.HungReads() == 1; }, kJobWait));
      QTest::keyClick(w.dialog.get(), Qt::Key_Escape);
    });
    QCOMPARE(w.dialog->exec(), int(lan::ui::IDCANCEL));
    QVERIFY(w.job.threadFinished);  // the read-ahead was left behind; the thread itself ended
    QVERIFY(w.dialog->logText().contains(QStringLiteral("\r\ncanceled, crc32 = ")));
  }

  // A file planted over in the destination is not copied; the summary says which and why, and
  // Retry failed (Ctrl+R, or the log's menu) copies just that one, into its own folder.
  void retryFailedCopiesJustTheFilesNotCopiedIntoTheirFolders() {
    QTemporaryDir dir;
    fwtest::WriteFile(dir.filePath("src/sub/a.bin"), 5000);
    fwtest::WriteFile(dir.filePath("src/sub/b.bin"), 7000);
    QDir().mkpath(dir.filePath("out/src/sub"));
    QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath("out/src/sub/a.bin")));
    Window w(dir.filePath("src"));
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    w.Field(IDC_DESTINATION)->setText(dir.filePath("out"));
    QVERIFY(!w.dialog->retryAction().isEnabled());
    w.PressEnter();
    QVERIFY(fwtest::WaitUntil([&] { return JobOver(w); }, kJobWait));
    const QString a = dir.filePath("src/sub/a.bin");
    QVERIFY2(w.dialog->logText().contains(
                 "\r\nnot copied : 1 (Retry failed, Ctrl+R, copies them again)\r\n  " + a +
                 " : is a symbolic link, not written\r\n"),
             qPrintable(w.dialog->logText()));
    QCOMPARE(w.dialog->failed().size(), size_t(1));
    QVERIFY(w.dialog->retryAction().isEnabled());

    // The log's menu (the Menu key opens it) offers the command.
    QStringList entries;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) {
        if (action->isEnabled()) entries << action->text();
      }
      menu->close();
    });
    emit w.Control<QPlainTextEdit>(IDC_LOG)->customContextMenuRequested(QPoint(5, 5));
    QVERIFY2(entries.contains(QStringLiteral("&Retry failed")), qPrintable(entries.join("|")));

    QFile::remove(dir.filePath("out/src/sub/a.bin"));
    w.Field(IDC_DESTINATION)->setText(dir.filePath("elsewhere-now"));  // the file keeps its folder
    w.dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    w.Control(IDC_LOG)->setFocus();
    QTest::keyClick(w.Control(IDC_LOG), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!w.dialog->retryAction().isEnabled());
    QVERIFY(fwtest::WaitUntil([&] { return JobOver(w); }, kJobWait));
    QVERIFY(w.dialog->logText().startsWith(a + "\r\nbuf_size"));
    QCOMPARE(w.Count("succesfully copyed"), 1);
    QCOMPARE(fwtest::ReadFile(dir.filePath("out/src/sub/a.bin")), fwtest::ReadFile(a));
    QVERIFY(!QFileInfo::exists(dir.filePath("elsewhere-now/a.bin")));
    QVERIFY(w.dialog->failed().empty());
    QVERIFY(!w.dialog->retryAction().isEnabled());
  }

  void verifyReadsBothFilesWholeAfterTheCopy() {
    QTemporaryDir dir;
    fwtest::WriteFile(dir.filePath("film.avi"), 2 * 1048576 + 3);
    QDir().mkpath(dir.filePath("out"));
    QByteArray bad = fwtest::ReadFile(dir.filePath("film.avi"));
    bad[7] = char(bad[7] ^ 1);
    QFile out(dir.filePath("out/film.avi"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bad);  // as long as the source: "allready exist" by its length
    out.close();
    Window w("\"" + dir.filePath("film.avi") + "\"");
    w.Field(IDC_DESTINATION)->setText(dir.filePath("out"));
    QTest::mouseClick(w.Control<QCheckBox>(IDC_VERIFY), Qt::LeftButton);
    w.dialog->OnStartAbort();
    QVERIFY(w.job.verify);
    QVERIFY(fwtest::WaitUntil([&] { return JobOver(w); }, kJobWait));
    QVERIFY2(w.dialog->logText().contains(dir.filePath("out/film.avi") + " differs from the source"),
             qPrintable(w.dialog->logText()));
    QCOMPARE(w.Count("succesfully copyed"), 0);
    QCOMPARE(w.dialog->failed().size(), size_t(1));
  }

  void partSizeZeroGivesItsOwnLineOnly() {
    QTemporaryDir dir;
    fwtest::WriteFile(dir.filePath("film.avi"), 5000);
    Window w("\"" + dir.filePath("film.avi") + "\"");
    w.Field(IDC_DESTINATION)->setText(dir.filePath("out"));
    QTest::mouseClick(w.Control<QCheckBox>(IDC_COPY_BY_PARTS), Qt::LeftButton);
    w.Field(IDC_PART_SIZE)->setText(QStringLiteral("0"));
    w.dialog->OnStartAbort();
    QVERIFY(fwtest::WaitUntil([&] { return JobOver(w); }, kJobWait));
    const QString log = w.dialog->logText();
    QCOMPARE(w.Count("part size 0 is not allowed, \"film.avi\" not copied"), 1);
    for (const char* other : {"write error (", "done, crc32", "time taken"}) {
      QVERIFY2(!log.contains(QLatin1String(other)), other);
    }
  }

  void theDestinationAndOptionsAreKeptForTheNextRun() {
    lan::MemorySettingsStore store;
    QTemporaryDir dir;
    {
      Window w(dir.filePath("nothing here"));
      w.dialog->UseSettings(store);
      QCOMPARE(w.Field(IDC_DESTINATION)->text(), QString());  // nothing kept yet: the defaults
      QCOMPARE(w.Field(IDC_BUFFER_SIZE)->text(), QStringLiteral("1048576"));
      w.Field(IDC_DESTINATION)->setText(dir.filePath("films"));
      w.Field(IDC_RECONNECT_LIMIT)->setText(QStringLiteral("0"));
      w.Field(IDC_CHECK_CYCLES)->setText(QStringLiteral("3"));
      QTest::mouseClick(w.Control<QCheckBox>(IDC_CHECK_AFTER_COPY), Qt::LeftButton);
      QTest::mouseClick(w.Control<QCheckBox>(IDC_VERIFY), Qt::LeftButton);
      w.dialog->OnStartAbort();
      QVERIFY(fwtest::WaitUntil([&] { return JobOver(w); }, kJobWait));
      // Changed after the job, and kept at Exit.
      QTest::mouseClick(w.Control<QCheckBox>(IDC_SKIP_UNREADABLE), Qt::LeftButton);
      w.Field(IDC_DESTINATION)->setText(dir.filePath("films 2"));
      w.dialog->OnExit();
    }
    Window next;
    next.dialog->UseSettings(store);
    QCOMPARE(next.Field(IDC_DESTINATION)->text(), dir.filePath("films 2"));
    QCOMPARE(next.Field(IDC_RECONNECT_LIMIT)->text(), QStringLiteral("0"));
    QCOMPARE(next.Field(IDC_CHECK_CYCLES)->text(), QStringLiteral("3"));
    QCOMPARE(next.Field(IDC_BUFFER_SIZE)->text(), QStringLiteral("10485760"));
    QVERIFY(!next.Field(IDC_BUFFER_SIZE)->isEnabled());
    for (int id : {IDC_CHECK_AFTER_COPY, IDC_VERIFY, IDC_SKIP_UNREADABLE}) {
      QVERIFY(next.Control<QCheckBox>(id)->isChecked());
    }
    QVERIFY(!next.Control<QCheckBox>(IDC_COPY_BY_PARTS)->isChecked());  // pieces are never kept
  }
};

int RunFetchwiseJobEndTest(int argc, char** argv) {
  FetchwiseJobEndTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FetchwiseJobEndTest.moc"
