// The copier's window against the Samba test network: a whole job started with Enter, by the
// user's credentials and as guest, ends with the CRC line and the success line in the log box.

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <zlib.h>

#include "FetchwiseTestSupport.h"
#include "common/fs/CopierFileSystem.h"
#include "tests/ui/RequireTestNet.h"

using namespace lan::fetchwise;

class FetchwiseWindowNetTest : public QObject {
  Q_OBJECT
 private slots:
  void aWholeJobFromTheWindowEndsWithTheCrcAndSuccess() {
    const lan::test::TestNet& net = lan::test::TestNet::Get();
    REQUIRE_TESTNET_QT();
    const QString film = QString::fromStdString(net.Unc("FILMBOX", "films")) + "\\Matrix\\The Matrix.avi";
    const QString privateShare = QString::fromStdString(net.Unc("FILMBOX", "private"));
    lan::CopierFileSystem files(
        lan::SmbCredentials{"", "lanuser", net.Password("FILMBOX", "lanuser").value_or("")});
    QTemporaryDir dest;
    CopyJob job;
    CFetchwiseDlg dialog(job, files.fs(), "\"" + film + "\" " + privateShare);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.Control<QLineEdit>(IDC_DESTINATION)->setText(dest.path());
    QTest::keyClick(dialog.Control<QLineEdit>(IDC_DESTINATION), Qt::Key_Return);
    QVERIFY(fwtest::WaitUntil([&] { return job.threadFinished && !job.running; }, 120000));

    const QByteArray original = fwtest::ReadFile(
        QString::fromStdString(net.Share("FILMBOX", "films").localPath) + "/Matrix/The Matrix.avi");
    QCOMPARE(fwtest::ReadFile(dest.filePath("The Matrix.avi")), original);
    QCOMPARE(fwtest::ReadFile(dest.filePath("private/secret.txt")), QByteArray("for lanuser only"));
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(original.constData()), original.size());
    const QString log = dialog.logText();
    QVERIFY2(log.contains(QString::asprintf("\r\ndone, crc32 = 0x%08lx, errors fixed : 0\r\n", crc)),
             qPrintable(log));
    QCOMPARE(log.count(QStringLiteral("\r\nsuccesfully copyed\r\n")), 2);
    QCOMPARE(dialog.Control<QPlainTextEdit>(IDC_LOG)->toPlainText(), QString(log).remove('\r'));
    QCOMPARE(dialog.windowTitle(), "100% - " + privateShare);
    fwtest::Screenshot(dialog, QStringLiteral("fetchwise-samba-after"));
  }

  void aShareThatRefusesTheUserAndGuestGivesTheConnectionFailedLine() {
    const lan::test::TestNet& net = lan::test::TestNet::Get();
    REQUIRE_TESTNET_QT();
    lan::CopierFileSystem files(lan::SmbCredentials{"", "lanuser", "not the password"});
    QTemporaryDir dest;
    CopyJob job;
    CFetchwiseDlg dialog(job, files.fs(), QString::fromStdString(net.Unc("FILMBOX", "private")) + "\\secret.txt");
    dialog.Control<QLineEdit>(IDC_DESTINATION)->setText(dest.path());
    dialog.Control<QLineEdit>(IDC_RECONNECT_LIMIT)->setText(QStringLiteral("1"));
    dialog.OnStartAbort();
    QVERIFY(fwtest::WaitUntil([&] { return job.threadFinished && !job.running; }, 60000));
    // The line ends the copy; the list of files not copied follows it.
    QVERIFY2(dialog.logText().contains(QStringLiteral("\r\nconnection failed, error = 13 \r\n")),
             qPrintable(dialog.logText()));
    QVERIFY(!dialog.logText().contains(QStringLiteral("not the password")));
  }
  void aFrozenHostNeverHoldsUpTheWindow() {
    const lan::test::TestNet& net = lan::test::TestNet::Get();
    REQUIRE_TESTNET_QT();
    lan::CopierFileSystem files(std::nullopt);
    QTemporaryDir dest;
    CopyJob job;
    const QString film = QString::fromStdString(net.Unc("FILMBOX", "films")) + "\\Kino\\Solaris.avi";
    CFetchwiseDlg dialog(job, files.fs(), "\"" + film + "\"");
    dialog.show();
    dialog.Control<QLineEdit>(IDC_DESTINATION)->setText(dest.path());
    dialog.OnStartAbort();
    // Under way: the caption shows some of the film copied (a state that lasts, where one
    // percentage of it may pass between two looks).
    static const QRegularExpression underWay(QStringLiteral("^ *([1-9]|[1-9][0-9])% - "));
    QVERIFY(fwtest::WaitUntil([&] { return underWay.match(dialog.windowTitle()).hasMatch(); }));
    QVERIFY(job.running);
    QVERIFY(net.FreezeHost("FILMBOX"));
    struct Thaw {
      const lan::test::TestNet& net;
      ~Thaw() { net.ThawHost("FILMBOX"); }
    } thaw{net};
    // The window answers at once while the copy thread waits on the silent server.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QVERIFY(!job.running);
    QVERIFY(dialog.logText().endsWith(QStringLiteral("\r\nWait until copy thread exits...")));
    net.ThawHost("FILMBOX");
    QVERIFY(fwtest::WaitUntil([&] { return job.threadFinished.load(); }, 120000));
    QVERIFY(dialog.logText().contains(QStringLiteral("\r\ncanceled, crc32 = ")));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Fetchwise"));
  FetchwiseWindowNetTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FetchwiseWindowNetTest.moc"
