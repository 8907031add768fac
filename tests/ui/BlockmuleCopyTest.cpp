// Copies driven through the block copier's window against real files: a whole file, a block,
// a folder tree; Stop and a resumed second copy; a close request during a copy and during the
// count of a tree; the messages a user sees, questions answered by the test.

#include <QCheckBox>
#include <QSignalSpy>

#include "BlockmulePasswordShare.h"
#include "BlockmuleTestSupport.h"
#include "blockmule/ui/BlockmuleTray.h"
#include "tests/blockmule/HangingListFileSystem.h"
#include "tests/support/FileSpellings.h"
#include "ui/CredentialsDialog.h"
#include "ui/WindowCredentialsAsker.h"

using namespace lan::blockmule;
using bmtest::BoxAnswerer;
using bmtest::Window;

namespace {

const QString kStopped = QStringLiteral("Копирование приостановлено");
const QString kFileDone = QStringLiteral("Файл скопирован");

struct Scratch {
  QString Path(const QString& rel) const { return dir.filePath(rel); }
  QTemporaryDir dir;
};

// Starts a copy as a user does: Enter on the default button, from the destination box.
void PressEnterForCopy(Window& w) {
  w.dialog->destBox().lineEdit()->setFocus();
  QTest::keyClick(w.dialog->destBox().lineEdit(), Qt::Key_Return);
}

void Show(Window& w) {
  w.dialog->show();
  QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
}

}  // namespace

class BlockmuleCopyTest : public QObject {
  Q_OBJECT
 private slots:
  void aWholeFileByEnterIntoAFolderMadeOnTheQuestion() {
    Scratch s;
    const QString source = s.Path("My Films #1/100% \"a\" <b>x.avi");
    const QString dest = s.Path("out/new folder/copy of <b>x.avi");
    bmtest::WriteFile(source, 3 * 1048576 + 17);
    Window w;
    Show(w);
    w.SetPaths(source, dest);
    BoxAnswerer boxes;
    PressEnterForCopy(w);
    QCOMPARE(boxes.texts(), QStringList({QStringLiteral("Такого пути не существует. Создать каталог?"), kFileDone}));
    QCOMPARE(boxes.seen()[0].caption, s.Path("out/new folder"));
    QCOMPARE(boxes.seen()[0].buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
    QCOMPARE(boxes.seen()[1].caption, QStringLiteral("Blockmule"));
    QCOMPARE(boxes.seen()[1].format, Qt::PlainText);
    QCOMPARE(bmtest::ReadFile(dest), bmtest::ReadFile(source));
    QCOMPARE(w.dialog->windowTitle(), QStringLiteral("Tinkerby"));
    QCOMPARE(w.Text(IDC_FILES), QStringLiteral("1/1"));
    QCOMPARE(w.Text(IDC_PERCENT), QStringLiteral("0%"));
    QCOMPARE(w.Bar(IDC_FILE_PROGRESS), 0);
    // The histories took both paths, newest on top, and the controls are back.
    QCOMPARE(w.dialog->sourceBox().itemText(0), source);
    QCOMPARE(w.dialog->destBox().itemText(0), dest);
    QVERIFY(w.Button(IDC_COPY)->isEnabled() && w.Button(IDC_SELECT_SOURCE)->isEnabled());
    QVERIFY(!w.dialog->commandRunning());
  }

  void aFolderTypedAsTheDestinationTakesTheFile() {
    Scratch s;
    const QString source = s.Path("films/x.avi");
    bmtest::WriteFile(source, 70000);
    QVERIFY(QDir().mkpath(s.Path("into")));
    Window w;
    Show(w);
    w.SetPaths(source, s.Path("into"));
    BoxAnswerer boxes;
    PressEnterForCopy(w);
    QCOMPARE(boxes.texts(), QStringList{kFileDone});
    QCOMPARE(bmtest::ReadFile(s.Path("into/x.avi")), bmtest::ReadFile(source));
    QCOMPARE(w.dialog->destBox().itemText(0), s.Path("into"));  // the history keeps what was typed
  }

  void aBlockBehindItsHeader() {
    Scratch s;
    const QString source = s.Path("big.bin");
    const QString dest = s.Path("block.bin");
    bmtest::WriteFile(source, 1048576);
    Window w;
    Show(w);
    w.SetPaths(source, dest);
    w.Control<QCheckBox>(IDC_COPY_BLOCK)->click();
    w.Field(IDC_BLOCK_SIZE)->setText(QStringLiteral("100"));
    w.Field(IDC_BLOCK_NUMBER)->setText(QStringLiteral("2"));
    w.Field(IDC_HEADER_SIZE)->setText(QStringLiteral("1"));
    BoxAnswerer boxes;
    w.Button(IDC_COPY)->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Блок скопирован")});
    const QByteArray all = bmtest::ReadFile(source);
    QCOMPARE(bmtest::ReadFile(dest), all.left(1024) + all.mid(1024 + 2 * 102400, 102400));
    // Block mode stays as it was: Copy Directory still off.
    QVERIFY(!w.Control(IDC_COPY_DIRECTORY)->isEnabled());
    QVERIFY(w.Field(IDC_BLOCK_SIZE)->isEnabled());
  }

  void aBlockSizeOfZeroIsRefused() {
    Scratch s;
    bmtest::WriteFile(s.Path("a.bin"), 4096);
    Window w;
    Show(w);
    w.SetPaths(s.Path("a.bin"), s.Path("b.bin"));
    w.Control<QCheckBox>(IDC_COPY_BLOCK)->click();
    w.Field(IDC_BLOCK_SIZE)->setText(QStringLiteral("0"));
    BoxAnswerer boxes;
    w.Button(IDC_COPY)->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Размер блока должен быть больше 0")});
    QVERIFY(!QFile::exists(s.Path("b.bin")));
  }

  void aFolderTreeWithItsEmptyFolders() {
    Scratch s;
    bmtest::WriteFile(s.Path("data/My Films/a b.avi"), 300000);
    bmtest::WriteFile(s.Path("data/My Films/sub/#2 100%.txt"), 10);
    bmtest::WriteFile(s.Path("data/My Films/sub/empty.txt"), 0);
    QDir().mkpath(s.Path("data/My Films/no files"));
    Window w;
    w.dialog->SetPickers({[&](QWidget*, const QString&, const QString&) { return s.Path("backup"); },
                          [](QWidget*) { return QString(); },
                          [](QWidget*, const QString&) { return QString(); }});
    QDir().mkpath(s.Path("backup"));
    Show(w);
    w.Control<QCheckBox>(IDC_COPY_DIRECTORY)->click();
    w.dialog->sourceBox().setEditText(s.Path("data/My Films"));
    w.Button(IDC_SELECT_DEST)->click();
    QCOMPARE(w.dialog->destPath(), s.Path("backup/My Films"));
    BoxAnswerer boxes;
    PressEnterForCopy(w);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Все файлы успешно скопированы")});
    for (const char* rel : {"a b.avi", "sub/#2 100%.txt", "sub/empty.txt"}) {
      QCOMPARE(bmtest::ReadFile(s.Path("backup/My Films/") + rel), bmtest::ReadFile(s.Path("data/My Films/") + rel));
    }
    QVERIFY(QFileInfo(s.Path("backup/My Films/no files")).isDir());
    QCOMPARE(w.Text(IDC_FILES), QStringLiteral("3/3"));
    QCOMPARE(w.dialog->windowTitle(), QStringLiteral("Tinkerby"));
    QCOMPARE(w.dialog->sourcePath(), s.Path("data/My Films"));
    // Copy Block stays off after a folder copy.
    QVERIFY(!w.Control(IDC_COPY_BLOCK)->isEnabled());
  }

  void stopMidCopyThenASecondCopyResumes() {
    Scratch s;
    const QString source = s.Path("film.avi");
    const QString dest = s.Path("copy.avi");
    bmtest::WriteFile(source, 24 * 1048576);
    Window w;
    Show(w);
    w.Button(IDC_MORE)->click();
    BoxAnswerer boxes;
    w.Type(IDC_BUFFER_SIZE, QStringLiteral("4096"));  // many small chunks: time to press Stop
    QCOMPARE(w.dialog->settings().bufferSize(), 4096u);
    w.SetPaths(source, dest);
    bool stopWasUsable = false, screenshot = false;
    boxes.WhileWaiting([&] {
      if (!w.dialog->commandRunning() || w.Bar(IDC_FILE_PROGRESS) < 40) return;
      if (!screenshot) {
        screenshot = true;
        bmtest::Screenshot(*w.dialog, QStringLiteral("blockmule-copying"));
        // While it copies: the tray's Stop is offered, the caption shows the percentage.
        w.dialog->tray().PrepareMenu();
        stopWasUsable = w.dialog->tray().stopAction()->isEnabled();
        QVERIFY(w.dialog->windowTitle().startsWith(QStringLiteral("Blockmule: ")));
        QVERIFY(w.dialog->windowTitle().endsWith(source));
        QVERIFY(!w.Button(IDC_SELECT_SOURCE)->isEnabled() && !w.Field(IDC_BUFFER_SIZE)->isEnabled());
      }
      w.Button(IDC_STOP)->click();
    });
    w.Button(IDC_COPY)->click();
    boxes.WhileWaiting({});
    QVERIFY(stopWasUsable);
    QCOMPARE(boxes.texts(), QStringList{kStopped});
    const qint64 partial = QFileInfo(dest).size();
    QVERIFY2(partial > 0 && partial < 24 * 1048576, qPrintable(QString::number(partial)));
    QCOMPARE(bmtest::ReadFile(dest), bmtest::ReadFile(source).left(partial));
    // The second copy goes on where the first stopped, without a question.
    w.Button(IDC_COPY)->click();
    QCOMPARE(boxes.texts(), QStringList({kStopped, kFileDone}));
    QCOMPARE(bmtest::ReadFile(dest), bmtest::ReadFile(source));
  }

  void aSecondCopyWhileOneRunsIsIgnored() {
    Scratch s;
    bmtest::WriteFile(s.Path("a.bin"), 8 * 1048576);
    Window w;
    Show(w);
    w.Button(IDC_MORE)->click();
    w.Type(IDC_BUFFER_SIZE, QStringLiteral("8192"));
    w.SetPaths(s.Path("a.bin"), s.Path("b.bin"));
    BoxAnswerer boxes;
    int tries = 0;
    boxes.WhileWaiting([&] {
      if (w.dialog->commandRunning() && tries < 3) {
        ++tries;
        w.dialog->OnCopy();  // as a double click or Enter again would
      }
    });
    // A double click as the window meets it: all four mouse events queued at once, the second
    // pair handled while the first click's copy runs.
    QPushButton* copy = w.Button(IDC_COPY);
    const QPointF at = copy->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      QCoreApplication::postEvent(copy, new QMouseEvent(type, at, copy->mapToGlobal(at), Qt::LeftButton,
                                                        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                                        {}));
    }
    QVERIFY(bmtest::WaitUntil([&] { return !w.dialog->commandRunning() && boxes.Count(kFileDone) == 1; }));
    boxes.WhileWaiting({});
    QVERIFY(tries > 0);
    QCOMPARE(boxes.texts(), QStringList{kFileDone});
    QCOMPARE(bmtest::ReadFile(s.Path("b.bin")), bmtest::ReadFile(s.Path("a.bin")));
  }

  void aCloseRequestDuringACopyStopsItAndClosesOnceTheWorkerEnded() {
    Scratch s;
    bmtest::WriteFile(s.Path("a.bin"), 24 * 1048576);
    Window w;
    Show(w);
    w.Button(IDC_MORE)->click();
    w.Type(IDC_BUFFER_SIZE, QStringLiteral("4096"));
    w.SetPaths(s.Path("a.bin"), s.Path("b.bin"));
    QSignalSpy finished(w.dialog.get(), &QDialog::finished);
    BoxAnswerer boxes;
    bool asked = false, openAfterAsking = false;
    boxes.WhileWaiting([&] {
      if (!asked && w.dialog->commandRunning() && w.Bar(IDC_FILE_PROGRESS) > 20) {
        asked = true;
        w.dialog->close();  // the title bar's close box
        openAfterAsking = w.dialog->isVisible() && finished.isEmpty();
      }
    });
    w.Button(IDC_COPY)->click();
    boxes.WhileWaiting({});
    QVERIFY(asked && openAfterAsking);
    QCOMPARE(boxes.texts(), QStringList{kStopped});
    QCOMPARE(finished.count(), 1);
    QCOMPARE(w.dialog->result(), int(QDialog::Rejected));
    QVERIFY(!w.dialog->isVisible());
    QVERIFY(QFileInfo(s.Path("b.bin")).size() < 24 * 1048576);
  }

  void exitFromTheTrayDuringACopyEndsOnceTheWorkerEnded() {
    Scratch s;
    bmtest::WriteFile(s.Path("a.bin"), 24 * 1048576);
    Window w;
    Show(w);
    w.Button(IDC_MORE)->click();
    w.Type(IDC_BUFFER_SIZE, QStringLiteral("4096"));
    w.SetPaths(s.Path("a.bin"), s.Path("b.bin"));
    QSignalSpy finished(w.dialog.get(), &QDialog::finished);
    BoxAnswerer boxes;
    bool asked = false;
    boxes.WhileWaiting([&] {
      if (!asked && w.dialog->commandRunning() && w.Bar(IDC_FILE_PROGRESS) > 20) {
        asked = true;
        w.dialog->tray().exitAction()->trigger();
      }
    });
    w.Button(IDC_COPY)->click();
    boxes.WhileWaiting({});
    QVERIFY(asked);
    QCOMPARE(boxes.texts(), QStringList{kStopped});
    QCOMPARE(finished.count(), 1);
  }

  // A folder on a server that stops answering: while its listing hangs the window keeps
  // handling its events, and Stop ends the copy at once with its message.
  void aHangingFolderListingLeavesTheWindowAnsweringAndStopEndsIt() {
    Scratch s;
    bmtest::WriteFile(s.Path("tree/a.bin"), 10);
    auto* fs = &lan::test::HangingListFileSystem::LeftBehind(lan::LocalFileSystem::Instance(),
                                                             s.Path("tree").toStdString(), 1);
    lan::MemorySettingsStore store;
    CBlockmuleDlg d(store, *fs, {});
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.Control<QCheckBox>(IDC_COPY_DIRECTORY)->click();
    d.sourceBox().setEditText(s.Path("tree"));
    d.destBox().setEditText(s.Path("out/tree"));
    BoxAnswerer boxes;
    bool stopped = false;
    QString captionWhileHung;
    boxes.WhileWaiting([&] {
      if (!stopped && fs->hung) {
        stopped = true;
        captionWhileHung = d.windowTitle();
        QVERIFY(d.Control(IDC_STOP)->isEnabled());
        QTest::mouseClick(d.Control<QPushButton>(IDC_STOP), Qt::LeftButton);
      }
    });
    d.Control<QPushButton>(IDC_COPY)->click();
    boxes.WhileWaiting({});
    fs->Release();
    QVERIFY2(!fs->neverReleased, "the window waited for the listing");
    QVERIFY(stopped);
    QCOMPARE(captionWhileHung, QStringLiteral("Scaninng subdirectories. Please wait..."));
    QCOMPARE(boxes.texts(), QStringList{kStopped});
    QVERIFY(!QFileInfo::exists(s.Path("out/tree/a.bin")));
    QVERIFY(!d.commandRunning() && d.Control(IDC_COPY)->isEnabled());
  }

  // Closed while it counts the tree's files: held in the count by a listing that hangs until the
  // close has been seen to, so the close is not a race with a count that may already be over.
  void aCloseRequestDuringTheCountOfATree() {
    Scratch s;
    for (int i = 0; i < 3; ++i) bmtest::WriteFile(s.Path(QStringLiteral("tree/d%1/f").arg(i)), 1);
    auto* fs = &lan::test::HangingListFileSystem::LeftBehind(lan::LocalFileSystem::Instance(),
                                                             s.Path("tree/d1").toStdString(), 1);
    Window w({}, *fs);
    Show(w);
    w.Control<QCheckBox>(IDC_COPY_DIRECTORY)->click();
    w.SetPaths(s.Path("tree"), s.Path("out/tree"));
    QSignalSpy finished(w.dialog.get(), &QDialog::finished);
    BoxAnswerer boxes;
    QString captionWhenAsked;
    boxes.WhileWaiting([&] {
      if (captionWhenAsked.isEmpty() && fs->hung) {
        captionWhenAsked = w.dialog->windowTitle();
        w.dialog->close();
        fs->Release();
      }
    });
    w.Button(IDC_COPY)->click();
    QVERIFY(bmtest::WaitUntil([&] { return !finished.isEmpty(); }));
    boxes.WhileWaiting({});
    QCOMPARE(captionWhenAsked, QStringLiteral("Scaninng subdirectories. Please wait..."));
    QCOMPARE(boxes.texts(), QStringList{kStopped});
    QCOMPARE(finished.count(), 1);
    QVERIFY(!w.dialog->isVisible());
    QVERIFY(!QFileInfo::exists(s.Path("out/tree/d0/f")));
  }

  void theSameFileUnderAnotherSpellingIsRefusedVisibly_data() {
    QTest::addColumn<QString>("what");
    QTemporaryDir names;
    bmtest::WriteFile(names.filePath("a.bin"), 1);
    for (const lan::test::FileSpelling& spelling : lan::test::SpellingsOf(names.path().toStdString(), "a.bin")) {
      QTest::newRow(spelling.what.c_str()) << QString::fromStdString(spelling.what);
    }
  }
  void theSameFileUnderAnotherSpellingIsRefusedVisibly() {
    QFETCH(QString, what);
    Scratch s;
    bmtest::WriteFile(s.Path("d/a.bin"), 50000);
    QString dest;
    for (const lan::test::FileSpelling& spelling : lan::test::SpellingsOf(s.Path("d").toStdString(), "a.bin")) {
      if (QString::fromStdString(spelling.what) == what) dest = QString::fromStdString(spelling.path);
    }
    QVERIFY(!dest.isEmpty());
    const QByteArray before = bmtest::ReadFile(s.Path("d/a.bin"));
    Window w;
    Show(w);
    w.SetPaths(s.Path("d/a.bin"), dest);
    BoxAnswerer boxes;
    w.Button(IDC_COPY)->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Источник и приёмник - один и тот же файл: ") + dest});
    QCOMPARE(bmtest::ReadFile(s.Path("d/a.bin")), before);
    QVERIFY(w.Button(IDC_COPY)->isEnabled());
  }

  // A link planted at the destination, met by keyboard alone: Enter starts the copy, the box
  // names what is in the way (for screen readers too), Enter closes it, nothing is written
  // through the link.
  void aLinkAtTheDestinationIsNamedAndNotWrittenThrough() {
    Scratch s;
    bmtest::WriteFile(s.Path("a.bin"), 50000);
    bmtest::WriteFile(s.Path("shared/theirs.bin"), 1000);
    const QByteArray theirs = bmtest::ReadFile(s.Path("shared/theirs.bin"));
    QVERIFY(QFile::link(s.Path("shared/theirs.bin"), s.Path("copy.bin")));
    Window w;
    Show(w);
    w.SetPaths(s.Path("a.bin"), s.Path("copy.bin"));
    QString text, description;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !text.isEmpty()) return;
      text = box->text();
      description = box->accessibleDescription();
      bmtest::Screenshot(*box, "blockmule-link-at-destination");
      QTest::keyClick(box, Qt::Key_Return);
    });
    look.start(5);
    PressEnterForCopy(w);
    QTRY_VERIFY(!text.isEmpty());
    const QString expected = QString::fromUtf8(kDestIsLinkMessage) + s.Path("copy.bin");
    QCOMPARE(text, expected);
    QCOMPARE(description, expected);
    QTRY_VERIFY(w.Button(IDC_COPY)->isEnabled());
    QCOMPARE(bmtest::ReadFile(s.Path("shared/theirs.bin")), theirs);
    QVERIFY(QFileInfo(s.Path("copy.bin")).isSymLink());
  }

  void aMissingSourceIsNamed() {
    Scratch s;
    Window w;
    Show(w);
    const QString missing = s.Path("no such \x01 file.avi");
    w.SetPaths(missing, s.Path("b.avi"));
    BoxAnswerer boxes;
    w.Button(IDC_COPY)->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Oшибка открытия файла источника: ") + missing});
    QVERIFY(!QFileInfo::exists(s.Path("b.avi")));
  }

  // A share that lets in neither the stored credentials nor the guest: the window asks while
  // the copy's worker waits (the window thread keeps handling its events), and the copy goes on
  // as the user given; declined, the source is named as not opened and nothing is written.
  void aRefusingShareAsksForCredentials_data() {
    QTest::addColumn<bool>("answered");
    QTest::newRow("given") << true;
    QTest::newRow("declined") << false;
  }
  void aRefusingShareAsksForCredentials() {
    QFETCH(bool, answered);
    Scratch s;
    const QString source = s.Path("films/x.avi");
    const QString dest = s.Path("x.avi");
    bmtest::WriteFile(source, 300000);
    lan::ui::WindowCredentialsAsker asker;
    bmtest::PasswordShareFileSystem share(lan::LocalFileSystem::Instance(), source.toStdString(), &asker,
                                          std::chrono::milliseconds(0));
    Window w({}, share);
    asker.AttachTo(w.dialog.get());
    Show(w);
    w.SetPaths(source, dest);
    BoxAnswerer boxes;
    int asked = 0;
    boxes.WhileWaiting([&] {
      auto* question = qobject_cast<lan::ui::CredentialsDialog*>(QApplication::activeModalWidget());
      if (question == nullptr || question->property("answered").toBool()) return;
      question->setProperty("answered", true);
      ++asked;
      QCOMPARE(question->parentWidget(), w.dialog.get());
      bmtest::Screenshot(*question, QStringLiteral("blockmule-credentials"));
      question->userField()->setText(QStringLiteral("kino"));
      question->passwordField()->setText(QStringLiteral("secret"));
      question->rememberBox()->setChecked(false);
      QTimer::singleShot(0, question, answered ? &QDialog::accept : &QDialog::reject);
    });
    w.Button(IDC_COPY)->click();
    boxes.WhileWaiting({});
    asker.Shutdown();
    QCOMPARE(asked, 1);
    if (answered) {
      QCOMPARE(boxes.texts(), QStringList{kFileDone});
      QCOMPARE(bmtest::ReadFile(dest), bmtest::ReadFile(source));
    } else {
      QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Oшибка открытия файла источника: ") + source});
      QVERIFY(!QFileInfo::exists(dest));
    }
  }

  // A copy that lasts: its speed and time left in the caption behind the percentage (so in the
  // tray's tip, cut as it is) and, for screen readers, on the bars; gone once it has ended.
  void aCopyThatLastsShowsItsSpeedAndTimeLeft() {
    Scratch s;
    const QString source = s.Path("film.avi");
    const QString dest = s.Path("copy.avi");
    bmtest::WriteFile(source, 2 * 1048576);
    bmtest::PasswordShareFileSystem share(lan::LocalFileSystem::Instance(), source.toStdString(), nullptr,
                                          std::chrono::milliseconds(60));
    share.Grant();
    Window w({}, share);
    Show(w);
    w.SetPaths(source, dest);
    BoxAnswerer boxes;
    const QRegularExpression caption(QStringLiteral("^Blockmule: \\d{1,3}% \\(\\d+(\\.\\d)? \\S*B/s, \\d+:\\d\\d left\\) ") +
                                     QRegularExpression::escape(source) + QLatin1Char('$'));
    QString title, tip, fileBar, totalBar;
    boxes.WhileWaiting([&] {
      if (!title.isEmpty() || !w.dialog->commandRunning()) return;
      if (!caption.match(w.dialog->windowTitle()).hasMatch()) return;
      title = w.dialog->windowTitle();
      tip = w.dialog->tray().tip();
      fileBar = w.Control(IDC_FILE_PROGRESS)->accessibleDescription();
      totalBar = w.Control(IDC_TOTAL_PROGRESS)->accessibleDescription();
      bmtest::Screenshot(*w.dialog, QStringLiteral("blockmule-speed"));
    });
    w.Button(IDC_COPY)->click();
    boxes.WhileWaiting({});
    QCOMPARE(boxes.texts(), QStringList{kFileDone});
    QVERIFY2(!title.isEmpty(), qPrintable(w.dialog->windowTitle()));
    QCOMPARE(tip, title.left(BlockmuleTray::kTipLength));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+:\\d\\d left$")).match(fileBar).hasMatch(), qPrintable(fileBar));
    QVERIFY2(title.contains(QLatin1Char('(') + totalBar + QLatin1Char(')')), qPrintable(totalBar));
    // At the end: the idle caption, the bars' descriptions their tooltips again.
    QCOMPARE(w.dialog->windowTitle(), QStringLiteral("Tinkerby"));
    for (int id : {IDC_FILE_PROGRESS, IDC_TOTAL_PROGRESS}) {
      QCOMPARE(w.Control(id)->accessibleDescription(), w.Control(id)->toolTip());
    }
  }
};

int RunBlockmuleCopyTest(int argc, char** argv) {
  BlockmuleCopyTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "BlockmuleCopyTest.moc"
