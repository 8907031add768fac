#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include "LanoramaFileTestSupport.h"
#include "lanorama/lists/ExportList.h"
#include "lanorama/ui/CFileExportDialog.h"
#include "lanorama/ui/ExportCommand.h"
#include "ui/MessageBox.h"

using namespace lan::lanorama;
using filetest::OnModal;

namespace {

CFileExportDialog* MakeDialog() {
  return new CFileExportDialog(QString::fromUtf8(kExportTitle), QString::fromUtf8(kExportTypes),
                               QString::fromUtf8(kExportDefaultName));
}

// Replaces the file name field's text as a user does: select all, type.
void TypeName(CFileExportDialog* dialog, const QString& text) {
  QLineEdit* field = dialog->fileNameField();
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Delete);
  for (QChar ch : text) {
    if (ch.unicode() < 0x80) {
      QTest::keyClick(field, ch.toLatin1());
    } else {  // typed as a keyboard layout of that script would send it
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(field, &press);
    }
  }
}

// Moves the type list's choice by `steps` (down when positive) with the keyboard.
void StepType(CFileExportDialog* dialog, int steps) {
  QComboBox* types = dialog->typeList();
  types->setFocus();
  for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(types, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

QByteArray WriterOutput(const ResultStore& store, int format, bool smbLinks) {
  QByteArray out;
  store.Read([&](const std::vector<FoundFile*>& index) {
    const std::vector<const FoundFile*> records(index.begin(), index.end());
    const auto text = ExportText(records, format, {.smbLinks = smbLinks});
    if (text) out = QByteArray::fromStdString(*text);
  });
  return out;
}

bool IsRoot() { return geteuid() == 0; }

// The text of the next message box, which is then closed with `button`.
void CatchMessage(QString* text, QMessageBox::StandardButton button = QMessageBox::Ok,
                  Qt::TextFormat* format = nullptr) {
  OnModal("QMessageBox", [=](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    *text = box->text();
    if (format != nullptr) *format = box->textFormat();
    box->button(button)->click();
  });
}

}  // namespace

class ExportDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void startsWithFilelistAndTheWebPage() {
    std::unique_ptr<CFileExportDialog> dialog(MakeDialog());
    dialog->resize(640, 420);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Save As (Select File Format Type in ComboBox)"));
    QCOMPARE(dialog->fileNameField()->text(), QStringLiteral("filelist.htm"));
    QStringList types;
    for (int i = 0; i < dialog->typeList()->count(); ++i) types << dialog->typeList()->itemText(i);
    QCOMPARE(types, QStringList({"Web page (*.htm)", "WinAmp Play List (*.m3u)",
                                 "Windows Media Player Play List (*.asx)",
                                 "Total Commander DiskDir Format (*.dsk)"}));
    QCOMPARE(dialog->typeList()->currentIndex(), 0);
    QCOMPARE(dialog->format(), 1);
    QVERIFY(!dialog->smbLinks());
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    filetest::Screenshot(*dialog, "export-dialog");
  }

  void choosingATypeRenamesTheName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("format");
    QTest::newRow("the default name") << "filelist.htm" << 1 << "filelist.m3u" << 2;
    QTest::newRow("up to the first dot") << "my.list.htm" << 1 << "my.m3u" << 2;
    QTest::newRow("an empty field") << "" << 1 << "*.m3u" << 2;
    QTest::newRow("no dot: appended") << "list" << 1 << "list.m3u" << 2;
    QTest::newRow("two steps rename twice") << "list" << 2 << "list.asx" << 3;
    QTest::newRow("to DiskDir") << "film.avi" << 3 << "film.dsk" << 4;
    QTest::newRow("a dot first") << ".hidden" << 1 << ".m3u" << 2;
    QTest::newRow("non-ASCII and blanks") << "Фильмы 1999.htm" << 2 << "Фильмы 1999.asx" << 3;
    QTest::newRow("& # %") << "a&b #1 100%.htm" << 3 << "a&b #1 100%.dsk" << 4;
    QTest::newRow("a folder with a dot keeps it") << "/tmp/my.films/list.htm" << 1 << "/tmp/my.films/list.m3u" << 2;
  }
  void choosingATypeRenamesTheName() {
    QFETCH(QString, typed);
    QFETCH(int, steps);
    QFETCH(QString, expected);
    QFETCH(int, format);
    std::unique_ptr<CFileExportDialog> dialog(MakeDialog());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    TypeName(dialog.get(), typed);
    StepType(dialog.get(), steps);
    QCOMPARE(dialog->fileNameField()->text(), expected);
    QCOMPARE(dialog->format(), format);
  }

  void backUpTheListRenamesBack() {
    std::unique_ptr<CFileExportDialog> dialog(MakeDialog());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    StepType(dialog.get(), 3);
    QCOMPARE(dialog->fileNameField()->text(), QStringLiteral("filelist.dsk"));
    StepType(dialog.get(), -3);
    QCOMPARE(dialog->fileNameField()->text(), QStringLiteral("filelist.htm"));
    QCOMPARE(dialog->format(), 1);
  }

  void everyStopHasASpokenName() {
    std::unique_ptr<CFileExportDialog> dialog(MakeDialog());
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    dialog->fileNameField()->setFocus();
    QWidget* first = QApplication::focusWidget();
    QVERIFY(first != nullptr);
    QStringList walked;
    for (int i = 0; i < 40; ++i) {
      QWidget* w = QApplication::focusWidget();
      QVERIFY(w != nullptr);
      QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(QString::fromUtf8(w->metaObject()->className()) + " " + w->objectName()));
      walked << w->accessibleName();
      QTest::keyClick(w, Qt::Key_Tab);
      if (QApplication::focusWidget() == first) break;
    }
    QVERIFY2(walked.contains(QStringLiteral("Links as smb:// URLs (for players and browsers on Linux)")),
             qPrintable(walked.join(", ")));
  }

  // Through the window: Ctrl+S, a type chosen by keyboard, the links choice, Enter.
  void saveWritesWhatTheWritersWrite_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("smbLinks");
    QTest::addColumn<QString>("name");
    QTest::newRow("web page") << 0 << false << "filelist.htm";
    QTest::newRow("M3U") << 1 << false << "filelist.m3u";
    QTest::newRow("ASX") << 2 << false << "filelist.asx";
    QTest::newRow("DiskDir") << 3 << false << "filelist.dsk";
    QTest::newRow("M3U with smb:// links") << 1 << true << "filelist.m3u";
    QTest::newRow("web page with smb:// links") << 0 << true << "filelist.htm";
  }
  void saveWritesWhatTheWritersWrite() {
    QFETCH(int, steps);
    QFETCH(bool, smbLinks);
    QFETCH(QString, name);
    filetest::MusicNetwork net(12);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QCOMPARE(w.frame.resultView().model().rowCount(), 12);
    QTemporaryDir out;
    bool sawDialog = false;
    OnModal("lan::lanorama::CFileExportDialog", [&](QWidget* modal) {
      auto* dialog = static_cast<CFileExportDialog*>(modal);
      sawDialog = true;
      StepType(dialog, steps);
      if (smbLinks) {
        dialog->smbLinksBox()->setFocus();
        QTest::keyClick(dialog->smbLinksBox(), Qt::Key_Space);
      }
      const QString typed = dialog->fileNameField()->text();
      TypeName(dialog, out.filePath(typed));
      QTest::keyClick(dialog->fileNameField(), Qt::Key_Return);
    });
    QTest::keyClick(&w.frame.resultView(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(sawDialog);
    const QByteArray expected = WriterOutput(w.frame.doc().store(), steps + 1, smbLinks);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(Contents(out.filePath(name)), expected);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList({name}));  // no leftovers
    if (smbLinks) QVERIFY(expected.contains("smb://MUSICBOX/music/"));
  }

  void theTypeListAloneChoosesTheFormat() {
    filetest::MusicNetwork net(3);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QTemporaryDir out;
    OnModal("lan::lanorama::CFileExportDialog", [&](QWidget* modal) {
      auto* dialog = static_cast<CFileExportDialog*>(modal);
      TypeName(dialog, out.filePath(QStringLiteral("list.m3u")));
      QTest::keyClick(dialog->fileNameField(), Qt::Key_Return);
    });
    w.frame.Command(ID_FILE_SAVE)->trigger();
    QCOMPARE(Contents(out.filePath(QStringLiteral("list.m3u"))), WriterOutput(w.frame.doc().store(), EXPORT_HTML, false));
  }

  void aNameWithoutExtensionGetsTheTypes() {
    filetest::MusicNetwork net(3);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QTemporaryDir out;
    OnModal("lan::lanorama::CFileExportDialog", [&](QWidget* modal) {
      auto* dialog = static_cast<CFileExportDialog*>(modal);
      StepType(dialog, 2);
      TypeName(dialog, out.filePath(QStringLiteral("party")));
      QTest::keyClick(dialog->fileNameField(), Qt::Key_Return);
    });
    w.frame.Command(ID_FILE_SAVE)->trigger();
    QCOMPARE(Contents(out.filePath(QStringLiteral("party.asx"))), WriterOutput(w.frame.doc().store(), EXPORT_ASX, false));
  }

  void overwritingAsksFirst() {
    filetest::MusicNetwork net(3);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("old.htm"));
    {
      QFile old(path);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old list");
    }
    QStringList questions;
    bool stillOpenAfterNo = false;
    OnModal("lan::lanorama::CFileExportDialog", [&](QWidget* modal) {
      auto* dialog = static_cast<CFileExportDialog*>(modal);
      TypeName(dialog, path);
      // No: the dialog stays, the file too.
      OnModal("QMessageBox", [&](QWidget* box) {
        questions << static_cast<QMessageBox*>(box)->text();
        QTest::keyClick(box, Qt::Key_N);
      });
      QTest::keyClick(dialog->fileNameField(), Qt::Key_Return);
      QTest::qWait(50);
      stillOpenAfterNo = dialog->isVisible() && Contents(path) == "old list";
      // Yes: replaced.
      OnModal("QMessageBox", [&](QWidget* box) {
        questions << static_cast<QMessageBox*>(box)->text();
        QTest::keyClick(box, Qt::Key_Y);
      });
      QTest::keyClick(dialog->fileNameField(), Qt::Key_Return);
    });
    w.frame.Command(ID_FILE_SAVE)->trigger();
    QVERIFY(stillOpenAfterNo);
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions[0], QStringLiteral("old.htm already exists.\nDo you want to replace it?"));
    QCOMPARE(Contents(path), WriterOutput(w.frame.doc().store(), EXPORT_HTML, false));
  }

  void cancelWritesNothing() {
    filetest::MusicNetwork net(3);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QTemporaryDir out;
    bool shown = false;
    OnModal("lan::lanorama::CFileExportDialog", [&](QWidget* modal) {
      shown = true;
      auto* dialog = static_cast<CFileExportDialog*>(modal);
      TypeName(dialog, out.filePath(QStringLiteral("x.htm")));
      QTest::keyClick(dialog->fileNameField(), Qt::Key_Escape);
    });
    w.frame.Command(ID_FILE_SAVE)->trigger();
    QVERIFY2(shown, "no export dialog came up");
    QVERIFY(QDir(out.path()).isEmpty());
  }

  void aFolderWhereNothingCanBeMadeIsTold() {
    filetest::MusicNetwork net(3);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    // A folder without rights; root passes over rights, but not over a "folder" that is a file.
    QTemporaryDir out;
    QString folder = out.filePath(QStringLiteral("locked"));
    if (IsRoot()) {
      QFile file(folder);
      QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
      QVERIFY(QDir().mkpath(folder));
      QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString path = folder + QStringLiteral("/<b>list.htm");
    QString message;
    Qt::TextFormat format = Qt::AutoText;
    OnModal("lan::lanorama::CFileExportDialog", [&](QWidget* modal) {
      auto* dialog = static_cast<CFileExportDialog*>(modal);
      TypeName(dialog, path);
      CatchMessage(&message, QMessageBox::Ok, &format);
      QTest::keyClick(dialog->fileNameField(), Qt::Key_Return);
    });
    w.frame.Command(ID_FILE_SAVE)->trigger();
    QVERIFY2(message.startsWith(QStringLiteral("Cannot save the list as \"") + path + "\":\n"), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("Nothing was written.")), qPrintable(message));
    QCOMPARE(format, Qt::PlainText);  // the name's markup is shown, not obeyed
    QVERIFY(!QFile::exists(path));
    if (!IsRoot()) QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  void failuresLeaveWhatWasThere_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a full disk, new file") << "full-new";
    QTest::newRow("a full disk, existing file") << "full-existing";
    QTest::newRow("a name that is a folder") << "folder";
    QTest::newRow("a pipe") << "pipe";
    if (!IsRoot()) QTest::newRow("a read-only file") << "read-only";  // root writes them
  }
  void failuresLeaveWhatWasThere() {
    QFETCH(QString, kind);
    filetest::MusicNetwork net(40);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QTemporaryDir out;
    QString path = out.filePath(QStringLiteral("list.htm"));
    QByteArray before;
    if (kind == "full-existing" || kind == "read-only") {
      QFile old(path);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old list");
      before = "old list";
      if (kind == "read-only") QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    }
    if (kind == "folder") {
      path = out.filePath(QStringLiteral("a folder.htm"));
      QVERIFY(QDir().mkpath(path));
    }
    if (kind == "pipe") QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    ExportResult result;
    if (kind.startsWith("full")) {
      // The disk fills after 1000 bytes: writes past that fail (EFBIG) instead of ending us.
      struct rlimit old {};
      getrlimit(RLIMIT_FSIZE, &old);
      struct rlimit small = old;
      small.rlim_cur = 1000;
      const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
      QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
      result = SaveListAs(w.frame.doc().store(), path, EXPORT_HTML);
      setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, oldHandler);
    } else {
      result = SaveListAs(w.frame.doc().store(), path, EXPORT_HTML);
    }
    QVERIFY(!result.ok);
    const QString message = QString::fromStdString(result.message);
    QVERIFY2(message.startsWith(QStringLiteral("Cannot save the list as \"") + path + "\":\n"), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("Nothing was written.")), qPrintable(message));
    if (kind == "folder") QVERIFY(QFileInfo(path).isDir());
    else if (kind == "pipe") QVERIFY(!QFileInfo(path).isFile() && QFileInfo::exists(path));
    else if (before.isEmpty()) QVERIFY(!QFile::exists(path));
    else QCOMPARE(Contents(path), before);
    // Nothing half-written left beside it.
    const QStringList left = QDir(out.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left.size(), (kind.startsWith("full-new")) ? 0 : 1);
  }

  // What Save As does where the target is a link, or the format is refused: a link is replaced
  // itself and nothing is written through it; a refused format leaves the file as it was.
  void linksAreReplacedAndRefusalsKeepTheFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a file") << "link-file";
    QTest::newRow("a link to a pipe") << "link-pipe";
    QTest::newRow("a refused format") << "format";
  }
  void linksAreReplacedAndRefusalsKeepTheFile() {
    QFETCH(QString, kind);
    filetest::MusicNetwork net(3);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("list.htm"));
    const QString elsewhere = out.filePath(QStringLiteral("elsewhere"));
    if (kind == "link-pipe") {
      QCOMPARE(mkfifo(QFile::encodeName(elsewhere).constData(), 0600), 0);
    } else {
      QFile old(kind == "format" ? path : elsewhere);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old list");
    }
    if (kind.startsWith("link")) QVERIFY(QFile::link(elsewhere, path));

    const ExportResult result = SaveListAs(w.frame.doc().store(), path, kind == "format" ? 9 : EXPORT_HTML);
    if (kind == "format") {
      QVERIFY(!result.ok);
      QCOMPARE(QString::fromStdString(result.message), QStringLiteral("Format not supported"));
      QCOMPARE(Contents(path), QByteArray("old list"));
      QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
      return;
    }
    QVERIFY2(result.ok, result.message.c_str());
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(Contents(path), WriterOutput(w.frame.doc().store(), EXPORT_HTML, false));
    if (kind == "link-file") QCOMPARE(Contents(elsewhere), QByteArray("old list"));
    else QVERIFY(!QFileInfo(elsewhere).isFile() && QFileInfo::exists(elsewhere));
  }

  void aTooLongNameIsTold() {
    std::unique_ptr<CFileExportDialog> dialog(MakeDialog());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QTemporaryDir out;
    TypeName(dialog.get(), out.filePath(QString(300, QLatin1Char('x')) + ".htm"));
    QString message;
    CatchMessage(&message);
    QTest::keyClick(dialog->fileNameField(), Qt::Key_Return);
    QCOMPARE(message, QStringLiteral("The file name is too long: a name can have at most 255 bytes."));
    QVERIFY(dialog->isVisible());
  }

  void theDownloadViewHasNoSave() {
    filetest::MusicNetwork net(3);
    filetest::SearchedWindow w(net.network(), QStringLiteral("Music"));
    QTest::keyClick(&w.frame.resultView(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(w.frame.shownView(), int(VIEW_DOWNLOADS));
    bool opened = false;
    auto* probe = new QTimer;
    QObject::connect(probe, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        opened = true;
        QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
      }
    });
    probe->start(10);
    QTest::keyClick(w.frame.View(VIEW_DOWNLOADS), Qt::Key_S, Qt::ControlModifier);
    QTest::qWait(200);
    delete probe;
    QVERIFY(!opened);
  }
};

int RunExportDialogTest(int argc, char** argv) {
  ExportDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ExportDialogTest.moc"
