#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ui/QSettingsStore.h"

using lan::ui::QSettingsStore;

namespace {
const std::string kKey = "Software\\QV\\Lanorama\\Settings";
}

class QSettingsStoreTest : public QObject {
  Q_OBJECT
 private slots:
  void valuesSurviveARestartWithTheirTypes() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.conf"));
    const std::vector<uint8_t> placement{44, 0, 0, 0, 0xFF, 0x00, '@', ',', '\n', 0x7F};
    {
      QSettingsStore store(file);
      QVERIFY(store.WriteDword(kKey, "Count", 4000000000u));
      QVERIFY(store.WriteString(kKey, "LastShemeName", "Music"));
      QVERIFY(store.WriteString(kKey, "Odd", "@ByteArray(x), a,b\n\"q\" Фильм"));
      QVERIFY(store.WriteBytes(kKey, "WindowPos", placement));
      QVERIFY(store.WriteString("Software\\QV\\Lanorama\\RebarState", "RebarStateInfo (v1.00)",
                                "wID=0080,cx=0,fStyle=00000001\nwID=E866,cx=300,fStyle=00000101"));
    }
    QSettingsStore store(file);
    QCOMPARE(store.ReadDword(kKey, "Count"), std::optional<uint32_t>(4000000000u));
    QCOMPARE(store.ReadString(kKey, "LastShemeName"), std::optional<std::string>("Music"));
    QCOMPARE(store.ReadString(kKey, "Odd"),
             std::optional<std::string>("@ByteArray(x), a,b\n\"q\" Фильм"));
    QCOMPARE(store.ReadBytes(kKey, "WindowPos"), std::optional(placement));
    QCOMPARE(store.ReadString("Software/QV/Lanorama/RebarState", "RebarStateInfo (v1.00)"),
             std::optional<std::string>("wID=0080,cx=0,fStyle=00000001\nwID=E866,cx=300,fStyle=00000101"));
  }

  void aValueOfAnotherTypeOrMissingReadsAsNothing() {
    QTemporaryDir dir;
    QSettingsStore store(dir.filePath(QStringLiteral("s.conf")));
    QVERIFY(store.WriteBytes(kKey, "WindowPos", {1, 2, 3}));
    QVERIFY(store.WriteString(kKey, "ShowGrig", "SelfDraw"));
    QCOMPARE(store.ReadString(kKey, "WindowPos"), std::nullopt);
    QCOMPARE(store.ReadDword(kKey, "WindowPos"), std::nullopt);
    QCOMPARE(store.ReadDword(kKey, "ShowGrig"), std::nullopt);
    QCOMPARE(store.ReadBytes(kKey, "ShowGrig"), std::nullopt);
    QCOMPARE(store.ReadString(kKey, "Missing"), std::nullopt);
    QCOMPARE(store.ReadString("Software\\QV\\Other", "ShowGrig"), std::nullopt);
  }

  void aValueEditedByHandIsRead() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.conf"));
    QFile ini(file);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Software]\nQV\\Lanorama\\Settings\\ShowGrig=SelfDraw\nQV\\Lanorama\\Settings\\Count=12\n"
              "QV\\Lanorama\\Settings\\List=a,b\n");
    ini.close();
    QSettingsStore store(file);
    QCOMPARE(store.ReadString(kKey, "ShowGrig"), std::optional<std::string>("SelfDraw"));
    QCOMPARE(store.ReadDword(kKey, "Count"), std::optional<uint32_t>(12));
    QCOMPARE(store.ReadString(kKey, "List"), std::optional<std::string>("a,b"));
  }

  void createKeyMakesAnEmptyKeyThatLasts() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.conf"));
    {
      QSettingsStore store(file);
      QVERIFY(store.CreateKey(kKey));
    }
    QSettings settings(file, QSettings::IniFormat);
    QVERIFY(settings.childGroups().contains(QStringLiteral("Software")));
    QSettingsStore store(file);
    QVERIFY(store.CreateKey(kKey));
    QVERIFY(!store.CreateKey(""));
  }

  void aStoreThatCannotBeWrittenSaysSo() {
    QTemporaryDir dir;
    // Its folder would have to be made inside a plain file: not even root can.
    QFile(dir.filePath(QStringLiteral("plain"))).open(QIODevice::WriteOnly);
    QSettingsStore store(dir.filePath(QStringLiteral("plain/s.conf")));
    QVERIFY(!store.WriteString(kKey, "ShowGrig", "SelfDraw"));
    QVERIFY(!store.CreateKey(kKey));
  }

  void theUsersStoreLivesUnderTheConfigurationFolder() {
    QTemporaryDir dir;
    // Read once per process, at the first store of an organisation: no earlier test makes one.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QSettingsStore store(QStringLiteral("QV"), QStringLiteral("Lanorama"));
    QVERIFY(store.WriteString(kKey, "LastShemeName", "Film"));
    store.Sync();
    QCOMPARE(store.fileName(), dir.filePath(QStringLiteral("QV/Lanorama.conf")));
    QVERIFY(QFile::exists(store.fileName()));
  }
};

int RunQSettingsStoreTest(int argc, char** argv) {
  QSettingsStoreTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "QSettingsStoreTest.moc"
