#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

#include "DialogWatch.h"
#include "LanoramaTestNetwork.h"
#include "RecordingCopier.h"
#include "common/launch/Launch.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CMainFrame.h"

using namespace lan::lanorama;

class CopierLaunchTest : public QObject {
  Q_OBJECT
 private slots:
  void aMissingProgramSaysWhy() {
    QCOMPARE(lan::StartProgram("/nonexistent/Fetchwise", {"x"}), ENOENT);
  }

  void f8AndF7HandTheFocusedPathOverAsOneArgument() {
    QTemporaryDir program;
    const QString utils = program.filePath(QStringLiteral("Utils"));
    WriteRecordingCopier(utils + QStringLiteral("/Fetchwise"));
    WriteRecordingCopier(utils + QStringLiteral("/Blockmule"));
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.SetProgramFolder(program.path());
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.schemeBox().setCurrentText(QStringLiteral("Film"));
    frame.Command(ID_FIND)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!frame.doc().searching() && !frame.resultView().refreshing(), 30000);
    CLanoramaView& view = frame.resultView();

    // No row focused: started without arguments.
    QVERIFY(!view.currentIndex().isValid());
    QTest::keyClick(&view, Qt::Key_F8);
    QTRY_COMPARE(ArgumentsSeen(utils + "/Fetchwise"), QStringList());
    QFile::remove(utils + "/Fetchwise.args");

    view.setCurrentIndex(view.model().index(0, 0));  // "(1999) Film.avi": blanks and brackets
    const QString path = QStringLiteral("\\\\FILMBOX\\films\\Series\\(1999) Film.avi");
    QTest::keyClick(&view, Qt::Key_F8);
    QTRY_COMPARE(ArgumentsSeen(utils + "/Fetchwise"), QStringList({path}));
    QTest::keyClick(&view, Qt::Key_F7);
    QTRY_COMPARE(ArgumentsSeen(utils + "/Blockmule"), QStringList({path}));

    // Without the copier nothing is said, at once or later: F7 then starts the other copier, and
    // by the time it has, whatever F8 set off has come up.
    QFile::remove(utils + "/Fetchwise");
    QFile::remove(utils + "/Fetchwise.args");
    QFile::remove(utils + "/Blockmule.args");
    const QString status = frame.statusText();
    DialogWatch watch;
    QTest::keyClick(&view, Qt::Key_F8);
    QTest::keyClick(&view, Qt::Key_F7);
    QTRY_COMPARE(ArgumentsSeen(utils + "/Blockmule"), QStringList({path}));
    QCoreApplication::processEvents();
    QCOMPARE(watch.captions, QStringList());
    QCOMPARE(frame.statusText(), status);
    QVERIFY(!QFile::exists(utils + "/Fetchwise.args"));
  }
};

int RunCopierLaunchTest(int argc, char** argv) {
  CopierLaunchTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "CopierLaunchTest.moc"
