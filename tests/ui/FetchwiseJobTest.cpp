// The copier's window with a job: Enter starts, aborts, and only brings the window forward
// while the copy thread winds down; Exit waits for the thread; the progress display and the
// caption; a whole job against real files.

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <zlib.h>

#include "FetchwiseTestSupport.h"

using namespace lan::fetchwise;
using fwtest::Window;

namespace {

constexpr int kLongWait = 60000;

QString Crc32Line(const QByteArray& bytes) {
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), bytes.size());
  return QString::asprintf("done, crc32 = 0x%08lx, errors fixed : 0", crc);
}

// A tree to copy: a folder with a subfolder and a 3 MiB file, so that a job has chunks.
struct Tree {
  Tree() {
    fwtest::WriteFile(Src("film.avi"), 3 * 1048576 + 5);
    fwtest::WriteFile(Src("sub/a.txt"), 100);
    fwtest::WriteFile(Src("sub/b.txt"), 0);
  }
  QString Src(const QString& rel = {}) const {
    return rel.isEmpty() ? dir.filePath("src") : dir.filePath("src/" + rel);
  }
  QString Dest(const QString& rel = {}) const {
    return rel.isEmpty() ? dir.filePath("out") : dir.filePath("out/" + rel);
  }
  QTemporaryDir dir;
};

bool Finished(const Window& w) { return w.job.threadFinished && !w.job.running; }

}  // namespace

class FetchwiseJobTest : public QObject {
  Q_OBJECT
 private slots:
  void enterStartsAJobThatEndsWithTheCrcAndSuccess() {
    Tree tree;
    Window w("\"" + tree.Src("film.avi") + "\" " + tree.Src());
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    QTest::keyClicks(w.Field(IDC_DESTINATION), tree.Dest());
    w.PressEnter();
    QCOMPARE(w.Button(IDC_START)->text(), QStringLiteral("&Abort"));
    QVERIFY(fwtest::WaitUntil([&] { return Finished(w); }, kLongWait));
    const QString log = w.dialog->logText();
    QVERIFY2(log.contains(Crc32Line(fwtest::ReadFile(tree.Src("film.avi")))), qPrintable(log));
    QCOMPARE(w.Count("\r\nsuccesfully copyed\r\n"), 2);
    QVERIFY(log.startsWith(tree.Src("film.avi") + "\r\n" + tree.Src() + "\r\nbuf_size = 1048576 bytes\r\n"
                           "reconnect_limit = 300 sec\r\n"));
    QCOMPARE(fwtest::ReadFile(tree.Dest("film.avi")), fwtest::ReadFile(tree.Src("film.avi")));
    QCOMPARE(fwtest::ReadFile(tree.Dest("src/sub/a.txt")), fwtest::ReadFile(tree.Src("sub/a.txt")));
    QVERIFY(QFileInfo::exists(tree.Dest("src/sub/b.txt")));
    QCOMPARE(w.Button(IDC_START)->text(), QStringLiteral("&Start"));
    // The last source's progress stays shown.
    QCOMPARE(w.dialog->windowTitle(), "100% - " + tree.Src());
    QCOMPARE(w.dialog->accessibleName(), w.dialog->windowTitle());
    QCOMPARE(w.Control<QLabel>(IDC_FILE_LABEL)->text(), QStringLiteral("File (3/3) 100%"));
    QCOMPARE(w.Control<QLabel>(IDC_TOTAL_LABEL)->text(), QStringLiteral("Total 100%"));
    QCOMPARE(w.Control<QProgressBar>(IDC_TOTAL_PROGRESS)->value(), 1000);
    QCOMPARE(w.Control<QLabel>(IDC_TOTAL_LABEL)->accessibleName(), QStringLiteral("Total 100%"));
    QCOMPARE(w.Control<QPlainTextEdit>(IDC_LOG)->toPlainText(), QString(log).remove('\r'));
    fwtest::Screenshot(*w.dialog, QStringLiteral("fetchwise-after"));

    // Exit after the summary closes the window.
    QTest::mouseClick(w.Button(IDC_EXIT), Qt::LeftButton);
    QVERIFY(!w.dialog->isVisible());
    QCOMPARE(w.dialog->result(), int(lan::ui::IDCANCEL));
  }

  void enterAbortsAndAgainBeforeTheCanceledLineOnlyBringsTheWindowForward() {
    Tree tree;
    Window w("\"" + tree.Src("film.avi") + "\"");
    w.faulty.HangReadAt(tree.Src("film.avi").toStdString(), 2 * 1048576 + 10);
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    w.Field(IDC_DESTINATION)->setText(tree.Dest());
    w.PressEnter();
    QTRY_VERIFY_WITH_TIMEOUT(w.faulty.HungReads() == 1 && w.dialog->windowTitle().startsWith(" 66%"),
                             kLongWait);
    // During the copy: Abort on the button, Pause, Skip and Scan still disabled.
    QCOMPARE(w.Button(IDC_START)->text(), QStringLiteral("&Abort"));
    for (int id : {IDC_PAUSE, IDC_SKIP, IDC_SCAN}) QVERIFY(!w.Control(id)->isEnabled());
    QCOMPARE(w.Control<QLabel>(IDC_FILE_LABEL)->text(), QStringLiteral("File (1/1)  66%"));
    QCOMPARE(w.Control<QProgressBar>(IDC_FILE_PROGRESS)->value(), 666);
    fwtest::Screenshot(*w.dialog, QStringLiteral("fetchwise-during"));

    w.PressEnter();  // Abort
    QVERIFY(!w.job.running);
    QCOMPARE(w.Button(IDC_START)->text(), QStringLiteral("&Start"));
    // The copy thread cannot have ended: it needs the window for its last lines.
    QVERIFY(!w.job.threadFinished);
    w.dialog->showMinimized();
    w.dialog->OnStartAbort();  // Enter again, before the "canceled" line
    QVERIFY(!w.dialog->isMinimized());
    QVERIFY(!w.job.running);
    QCOMPARE(w.Button(IDC_START)->text(), QStringLiteral("&Start"));

    // The read still hangs, yet the job ends and the window stays alive.
    QVERIFY(fwtest::WaitUntil([&] { return Finished(w); }, kLongWait));
    QCOMPARE(w.faulty.HungReads(), 1);
    QCOMPARE(w.Count("\r\ncanceled, crc32 = "), 1);
    QCOMPARE(w.Count("buf_size"), 1);
    QCOMPARE(w.Count("succesfully"), 0);

    // Now Enter starts a new job, which resumes the file behind what was written.
    w.faulty.ReleaseHungReads();
    w.faulty.ClearFaults();
    w.PressEnter();
    QCOMPARE(w.Button(IDC_START)->text(), QStringLiteral("&Abort"));
    QTRY_VERIFY_WITH_TIMEOUT(Finished(w) && w.Count("succesfully copyed") == 1, kLongWait);
    QCOMPARE(fwtest::ReadFile(tree.Dest("film.avi")), fwtest::ReadFile(tree.Src("film.avi")));
  }

  void exitDuringAJobClosesTheWindowOnceTheThreadHasEnded() {
    Tree tree;
    Window w("\"" + tree.Src("film.avi") + "\"");
    w.faulty.HangReadAt(tree.Src("film.avi").toStdString(), 1048576 + 10);
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    w.Field(IDC_DESTINATION)->setText(tree.Dest());
    w.PressEnter();
    QTRY_VERIFY_WITH_TIMEOUT(w.faulty.HungReads() == 1, kLongWait);

    QTest::mouseClick(w.Button(IDC_EXIT), Qt::LeftButton);
    QVERIFY(w.dialog->isVisible());
    QVERIFY(!w.job.running);
    QVERIFY(w.dialog->logText().endsWith(QStringLiteral("\r\nWait until copy thread exits...")));
    // Escape and the close box do the same while the thread runs.
    QTest::keyClick(w.dialog.get(), Qt::Key_Escape);
    QVERIFY(!w.dialog->close());
    QVERIFY(w.dialog->isVisible());
    QCOMPARE(w.Count("Wait until copy thread exits..."), 3);

    // Once the thread has ended, with its last lines written, the window closes by itself.
    QVERIFY(fwtest::WaitUntil([&] { return Finished(w) && !w.dialog->isVisible(); }, kLongWait));
    QVERIFY(w.dialog->logText().contains(QStringLiteral("\r\ncanceled, crc32 = ")));
    QCOMPARE(w.dialog->result(), int(lan::ui::IDCANCEL));
  }

  void theCaptionReadsFromWhileAFolderIsScannedThenThePercentage() {
    Tree tree;
    Window w(tree.Src());
    QStringList captions;
    connect(w.dialog.get(), &QWidget::windowTitleChanged, this,
            [&](const QString& t) { captions << t; });
    w.Field(IDC_DESTINATION)->setText(tree.Dest());
    w.dialog->OnStartAbort();
    QVERIFY(fwtest::WaitUntil([&] { return Finished(w); }, kLongWait));
    const QString from = "from " + tree.Src();
    QVERIFY2(!captions.isEmpty() && captions.first() == from, qPrintable(captions.join("|")));
    const qsizetype lastFrom = captions.lastIndexOf(from);
    for (qsizetype i = lastFrom + 1; i < captions.size(); ++i) {
      QVERIFY2(captions[i].endsWith("% - " + tree.Src()), qPrintable(captions[i]));
    }
    QVERIFY(captions.contains("  0% - " + tree.Src()));
    QCOMPARE(captions.last(), "100% - " + tree.Src());
  }

  void namesWithBlanksPercentMarkupAndCyrillicArriveWhole() {
    QTemporaryDir dir;
    const QString odd = dir.filePath(QStringLiteral("100% <b>#1 «Кино» %s &amp;"));
    fwtest::WriteFile(odd + "/in'side.bin", 5000);
    fwtest::WriteFile(dir.filePath(QStringLiteral("q\"x.bin")), 10);
    Window w(QStringLiteral("\"%1\" %2").arg(odd, dir.filePath(QStringLiteral("q\"x.bin"))));
    QCOMPARE(w.job.sources.size(), size_t(2));
    w.Field(IDC_DESTINATION)->setText(dir.filePath("out dir"));
    w.dialog->OnStartAbort();
    QVERIFY(fwtest::WaitUntil([&] { return Finished(w); }, kLongWait));
    QVERIFY2(w.Count("succesfully copyed") == 2, qPrintable(w.dialog->logText()));
    QCOMPARE(fwtest::ReadFile(dir.filePath(QStringLiteral("out dir/100% <b>#1 «Кино» %s &amp;/in'side.bin"))),
             fwtest::ReadFile(odd + "/in'side.bin"));
    QCOMPARE(fwtest::ReadFile(dir.filePath(QStringLiteral("out dir/q\"x.bin"))),
             fwtest::ReadFile(dir.filePath(QStringLiteral("q\"x.bin"))));
    QCOMPARE(w.dialog->windowTitle(), "100% - " + dir.filePath(QStringLiteral("q\"x.bin")));
  }

  void aLongJobNeverFillsTheLogBox() {
    QTemporaryDir dir;
    for (int i = 0; i < 500; ++i) {
      fwtest::WriteFile(dir.filePath(QStringLiteral("src/a rather long file name number %1.txt").arg(i)), 1);
    }
    Window w(dir.filePath("src"));
    w.Field(IDC_DESTINATION)->setText(dir.filePath("out"));
    qsizetype longest = 0;
    int clears = 0;
    qsizetype previous = 0;
    connect(w.Control<QPlainTextEdit>(IDC_LOG), &QPlainTextEdit::textChanged, this, [&] {
      const qsizetype now = w.dialog->logText().size();
      longest = std::max(longest, now);
      clears += now < previous - 1000;
      previous = now;
    });
    w.dialog->OnStartAbort();
    QVERIFY(fwtest::WaitUntil([&] { return Finished(w); }, kLongWait));
    QVERIFY(longest < CFetchwiseDlg::kLogClearAt);
    QVERIFY(clears >= 1);
    QVERIFY(w.dialog->logText().contains(QStringLiteral("\r\nsuccesfully copyed\r\n")));
    QCOMPARE(QDir(dir.filePath("out/src")).count(), 502u);  // with "." and ".."
  }

  void checkAfterCopyReachesTheJob() {
    Tree tree;
    Window w("\"" + tree.Src("film.avi") + "\"");
    w.Field(IDC_DESTINATION)->setText(tree.Dest());
    QTest::mouseClick(w.Control<QCheckBox>(IDC_CHECK_AFTER_COPY), Qt::LeftButton);
    w.Field(IDC_CHECK_CYCLES)->setText(QStringLiteral("2"));
    w.dialog->OnStartAbort();
    QVERIFY(fwtest::WaitUntil([&] { return Finished(w); }, kLongWait));
    QCOMPARE(w.job.bufferSize, 10485760u);
    QVERIFY(w.job.checkAfterCopy);
    QCOMPARE(w.job.checkCycles, 2u);
    QVERIFY(w.dialog->logText().contains(QStringLiteral("buf_size = 10485760 bytes\r\n")));
    QVERIFY(w.dialog->logText().contains(Crc32Line(fwtest::ReadFile(tree.Src("film.avi")))));
  }

  void copyByPartsCutsThePieceTheFieldsName() {
    Tree tree;
    Window w("\"" + tree.Src("film.avi") + "\"");
    w.Field(IDC_DESTINATION)->setText(tree.Dest());
    QTest::mouseClick(w.Control<QCheckBox>(IDC_COPY_BY_PARTS), Qt::LeftButton);
    w.Field(IDC_HEADER)->setText(QStringLiteral("100"));
    w.Field(IDC_PART_NUMBER)->setText(QStringLiteral("2"));
    w.Field(IDC_PART_SIZE)->setText(QStringLiteral("1000000"));
    w.dialog->OnStartAbort();
    QVERIFY(fwtest::WaitUntil([&] { return Finished(w); }, kLongWait));
    QVERIFY(w.dialog->logText().contains(QStringLiteral("part 2, size 1000000\r\n")));
    const QByteArray source = fwtest::ReadFile(tree.Src("film.avi"));
    QCOMPARE(fwtest::ReadFile(tree.Dest("film.avi")), source.left(100) + source.mid(100 + 1000000, 1000000));
  }

  void aMissingSourceEndsWithTheConnectionFailedLine() {
    QTemporaryDir dir;
    Window w(dir.filePath("nothing here"));
    w.Field(IDC_DESTINATION)->setText(dir.filePath("out"));
    w.Field(IDC_RECONNECT_LIMIT)->setText(QStringLiteral("0"));
    w.dialog->OnStartAbort();
    QVERIFY(fwtest::WaitUntil([&] { return Finished(w); }, kLongWait));
    QVERIFY2(w.dialog->logText().contains(QStringLiteral("\r\nconnection failed, error = 2 \r\n")),
             qPrintable(w.dialog->logText()));
    // The job ends there: no summary follows a source that was never found.
    QVERIFY(!w.dialog->logText().contains(QStringLiteral("time taken")));
    QCOMPARE(w.Button(IDC_START)->text(), QStringLiteral("&Start"));
  }
  void enterStartsFromEveryFieldAndTheLogBox_data() {
    QTest::addColumn<int>("id");
    for (int id : {IDC_SOURCE, IDC_DESTINATION, IDC_LOG, IDC_BUFFER_SIZE, IDC_CHECK_AFTER_COPY}) {
      QTest::addRow("%d", id) << id;
    }
  }
  void enterStartsFromEveryFieldAndTheLogBox() {
    QFETCH(int, id);
    QTemporaryDir dir;
    Window w(dir.filePath("nothing here"));
    w.Field(IDC_DESTINATION)->setText(dir.filePath("out"));
    w.Field(IDC_RECONNECT_LIMIT)->setText(QStringLiteral("0"));
    w.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    w.Control(id)->setFocus();
    QTest::keyClick(w.Control(id), Qt::Key_Return);
    // "nothing here" is two sources, each tried once: one job ran.
    QVERIFY2(fwtest::WaitUntil([&] { return Finished(w) && w.Count("sources not copied : 2 of 2") == 1; }),
             qPrintable(w.dialog->logText()));
    QCOMPARE(w.Count("connection failed"), 2);
    QCOMPARE(w.Count("buf_size"), 1);
  }
};

int RunFetchwiseJobTest(int argc, char** argv) {
  FetchwiseJobTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FetchwiseJobTest.moc"
