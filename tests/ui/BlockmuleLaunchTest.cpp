// Lanorama's F7 hands the focused file to the block copier: the real program starts from
// Utils/Blockmule beside Lanorama and its source box shows the path, blanks and brackets whole.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "LanoramaTestNetwork.h"
#include "ProcessesOf.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CMainFrame.h"

using namespace lan::lanorama;

namespace {

const QString kFilm = QStringLiteral("\\\\FILMBOX\\films\\Series\\(1999) Film.avi");

}  // namespace

class BlockmuleLaunchTest : public QObject {
  Q_OBJECT
 private slots:
  void f7StartsTheBlockCopierWithTheFocusedFileAsItsSource() {
    QTemporaryDir program;
    const QString copier = program.filePath(QStringLiteral("Utils/Blockmule"));
    QDir().mkpath(QFileInfo(copier).path());
    QVERIFY(QFile::copy(QStringLiteral(BLOCKMULE_PROGRAM), copier));
    // The started program says what its source box holds; its settings stay in the scratch folder.
    const QString snapshot = program.filePath(QStringLiteral("source.txt"));
    qputenv("BLOCKMULE_SOURCE_SNAPSHOT", snapshot.toUtf8());
    qputenv("XDG_CONFIG_HOME", program.filePath(QStringLiteral("config")).toUtf8());

    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.SetProgramFolder(program.path());
    frame.show();
    frame.schemeBox().setCurrentText(QStringLiteral("Film"));
    frame.Command(ID_FIND)->trigger();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QTRY_VERIFY_WITH_TIMEOUT(!frame.doc().searching() && !frame.resultView().refreshing(), 30000);
    CLanoramaView& view = frame.resultView();
    view.setCurrentIndex(view.model().index(0, 0));  // "(1999) Film.avi": blanks and brackets
    QTest::keyClick(&view, Qt::Key_F7);
    QTRY_COMPARE_WITH_TIMEOUT(ProcessesOf(copier).size(), 1, 10000);
    const auto started = ProcessesOf(copier).first();
    QCOMPARE(started.second, QStringList({kFilm}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(snapshot).size() > 0, 10000);
    QFile shown(snapshot);
    QVERIFY(shown.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(shown.readAll()), kFilm);
    // It waits for the user: still there a moment on.
    QTest::qWait(300);
    QCOMPARE(ProcessesOf(copier).size(), 1);
    ::kill(started.first, SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(ProcessesOf(copier).size(), 0, 10000);
    qunsetenv("BLOCKMULE_SOURCE_SNAPSHOT");
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("QV"));
  QApplication::setApplicationName(QStringLiteral("Lanorama"));
  BlockmuleLaunchTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "BlockmuleLaunchTest.moc"
