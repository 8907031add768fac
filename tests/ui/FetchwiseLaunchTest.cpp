// Lanorama's F8 hands the focused file to the copier: the path, blanks and all, becomes the
// copier's Source field and its one source.

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "LanoramaTestNetwork.h"
#include "ProcessesOf.h"
#include "RecordingCopier.h"
#include "common/settings/MemorySettingsStore.h"
#include "fetchwise/engine/CopyJob.h"
#include "fetchwise/ui/CFetchwiseApp.h"
#include "fetchwise/ui/CFetchwiseDlg.h"
#include "fetchwise/ui/FetchwiseIds.h"
#include "common/fs/LocalFileSystem.h"
#include "lanorama/ui/CMainFrame.h"

using namespace lan::lanorama;

namespace {

struct FoundFilm {
  explicit FoundFilm(const QString& programFolder) : frame(settings, network) {
    frame.SetProgramFolder(programFolder);
    frame.show();
    frame.schemeBox().setCurrentText(QStringLiteral("Film"));
    frame.Command(ID_FIND)->trigger();
  }
  LanoramaTestNetwork network;
  lan::MemorySettingsStore settings;
  CMainFrame frame;
};

const QString kFilm = QStringLiteral("\\\\FILMBOX\\films\\Series\\(1999) Film.avi");

}  // namespace

class FetchwiseLaunchTest : public QObject {
  Q_OBJECT
 private slots:
  void f8PutsTheFocusedFileIntoTheSourceField() {
    QTemporaryDir program;
    const QString copier = program.filePath(QStringLiteral("Utils/Fetchwise"));
    WriteRecordingCopier(copier);
    FoundFilm search(program.path());
    QVERIFY(QTest::qWaitForWindowActive(&search.frame));
    QTRY_VERIFY_WITH_TIMEOUT(!search.frame.doc().searching() && !search.frame.resultView().refreshing(), 30000);
    CLanoramaView& view = search.frame.resultView();
    view.setCurrentIndex(view.model().index(0, 0));  // "(1999) Film.avi": blanks and brackets
    QTest::keyClick(&view, Qt::Key_F8);
    QTRY_COMPARE(ArgumentsSeen(copier), QStringList({kFilm}));

    // The copier takes those arguments as its command line.
    const QString sourceText =
        lan::fetchwise::CFetchwiseApp::SourceTextFrom(QStringList({copier}) + ArgumentsSeen(copier));
    lan::fetchwise::CopyJob job;
    lan::fetchwise::CFetchwiseDlg dialog(job, lan::LocalFileSystem::Instance(), sourceText);
    QCOMPARE(dialog.Control<QLineEdit>(lan::fetchwise::IDC_SOURCE)->text(), "\"" + kFilm + "\"");
    QCOMPARE(job.sources, std::vector<std::string>({kFilm.toStdString()}));
    QVERIFY(dialog.logText().endsWith(kFilm + "\r\n"));
    QVERIFY(!job.running);
  }

  void f8StartsTheRealCopierWithThePathAsOneArgument() {
    QTemporaryDir program;
    const QString copier = program.filePath(QStringLiteral("Utils/Fetchwise"));
    QDir().mkpath(QFileInfo(copier).path());
    QVERIFY(QFile::copy(QStringLiteral(FETCHWISE_PROGRAM), copier));
    FoundFilm search(program.path());
    QVERIFY(QTest::qWaitForWindowActive(&search.frame));
    QTRY_VERIFY_WITH_TIMEOUT(!search.frame.doc().searching() && !search.frame.resultView().refreshing(), 30000);
    CLanoramaView& view = search.frame.resultView();
    view.setCurrentIndex(view.model().index(0, 0));
    QTest::keyClick(&view, Qt::Key_F8);
    QTRY_COMPARE_WITH_TIMEOUT(ProcessesOf(copier).size(), 1, 10000);
    const auto started = ProcessesOf(copier).first();
    QCOMPARE(started.second, QStringList({kFilm}));
    // It is up with its window (offscreen here) and waits for the user: still there a moment on.
    QTest::qWait(500);
    QCOMPARE(ProcessesOf(copier).size(), 1);
    ::kill(started.first, SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(ProcessesOf(copier).size(), 0, 10000);
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("QV"));
  QApplication::setApplicationName(QStringLiteral("Lanorama"));
  FetchwiseLaunchTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FetchwiseLaunchTest.moc"
