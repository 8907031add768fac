#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "lanorama/ui/LanoramaCommandLine.h"
#include "tests/support/RefusedCredentialsFiles.h"

using namespace lan::lanorama;

class CommandLineTest : public QObject {
  Q_OBJECT
 private slots:
  void networkOptionsForThisRun() {
    QString error;
    const auto line = ParseCommandLine({"Lanorama", "--host", "nas", "--host", "10.0.0.7", "--range",
                                        "192.168.1.0/30", "--no-discovery", "list.lan"},
                                       error);
    QVERIFY2(line.has_value(), qPrintable(error));
    QCOMPARE(line->smb.hosts, std::vector<std::string>({"nas", "10.0.0.7"}));
    QCOMPARE(line->smb.ranges, std::vector<std::string>({"192.168.1.0/30"}));
    QVERIFY(!line->smb.discovery);
    QCOMPARE(line->documentFile, QStringLiteral("list.lan"));
    QVERIFY(line->smb.credentials == nullptr);
  }

  void defaultsSearchTheNetworkAround() {
    QString error;
    const auto line = ParseCommandLine({"Lanorama"}, error);
    QVERIFY(line.has_value());
    QVERIFY(line->smb.discovery);
    QVERIFY(line->smb.hosts.empty() && line->smb.ranges.empty());
    QVERIFY(line->networkFolder.isEmpty() && line->documentFile.isEmpty());
  }

  void wrongOptionsAreRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("unknown option") << QStringList{"Lanorama", "--hots", "x"} << "hots";
    QTest::newRow("host without a name") << QStringList{"Lanorama", "--host"} << "host";
    QTest::newRow("range that is none") << QStringList{"Lanorama", "--range", "10.0.0"} << "10.0.0";
    QTest::newRow("ranges too big together")
        << QStringList{"Lanorama", "--range", "10.0.0.0/16", "--range", "10.1.0.0/24"} << "at most";
    QTest::newRow("credentials file missing")
        << QStringList{"Lanorama", "--credentials", "/nonexistent/creds"} << "/nonexistent/creds";
    QTest::newRow("two documents") << QStringList{"Lanorama", "a", "b"} << "one document";
  }
  void wrongOptionsAreRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, errorPart);
    QString error;
    QVERIFY(!ParseCommandLine(arguments, error).has_value());
    QVERIFY2(error.contains(errorPart), qPrintable(error));
  }

  void credentialsFromAPrivateFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("creds"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("username = alice\npassword = secret\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    const auto line = ParseCommandLine({"Lanorama", "--credentials", path}, error);
    QVERIFY2(line.has_value(), qPrintable(error));
    QVERIFY(line->smb.credentials != nullptr);
  }

  // A file it must not trust: refused with the reason, as lanorama-cli refuses it.
  void credentialsFromAFileItMustNotTrust_data() {
    QTest::addColumn<int>("index");
    const auto refusals = lan::test::RefusedCredentialsFiles();
    for (size_t i = 0; i < refusals.size(); ++i) QTest::newRow(refusals[i].what) << int(i);
  }
  void credentialsFromAFileItMustNotTrust() {
    QFETCH(int, index);
    const lan::test::RefusedCredentialsFile refused = lan::test::RefusedCredentialsFiles()[size_t(index)];
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("creds"));
    QVERIFY(refused.make(path.toStdString(), "username = alice\npassword = secret\n"));
    QString error;
    QVERIFY(!ParseCommandLine({"Lanorama", "--credentials", path}, error).has_value());
    QVERIFY2(error.contains(QString::fromUtf8(refused.reason)), qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("secret")), qPrintable(error));
  }
};

int RunCommandLineTest(int argc, char** argv) {
  CommandLineTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "CommandLineTest.moc"
