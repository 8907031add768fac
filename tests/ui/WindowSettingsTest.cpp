#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "LanoramaTestNetwork.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CMainFrame.h"
#include "lanorama/ui/RebarState.h"
#include "lanorama/ui/WindowPlacement.h"
#include "ui/QSettingsStore.h"

using namespace lan::lanorama;

class WindowSettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void placementIsTheFortyFourByteRecord() {
    WindowPlacement p;
    p.showCommand = WindowPlacement::SHOW_MAXIMIZED;
    p.normal = QRect(10, 20, 640, 480);
    const std::vector<uint8_t> bytes = p.ToBytes();
    QCOMPARE(bytes.size(), size_t(44));
    QCOMPARE(bytes[0], uint8_t(44));
    QCOMPARE(bytes[8], uint8_t(3));
    // right = 650 = 0x28A, bottom = 500 = 0x1F4, little-endian
    QCOMPARE(bytes[36], uint8_t(0x8A));
    QCOMPARE(bytes[37], uint8_t(0x02));
    QCOMPARE(bytes[40], uint8_t(0xF4));
    const auto back = WindowPlacement::FromBytes(bytes);
    QVERIFY(back.has_value());
    QCOMPARE(back->normal, p.normal);
    QCOMPARE(back->showCommand, uint32_t(WindowPlacement::SHOW_MAXIMIZED));
  }

  void placementOfAnotherLengthIsNotUsed_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("lengthField");
    QTest::newRow("missing") << 0 << 44;
    QTest::newRow("short") << 40 << 44;
    QTest::newRow("longer") << 48 << 44;
    QTest::newRow("length field wrong") << 44 << 40;
  }
  void placementOfAnotherLengthIsNotUsed() {
    QFETCH(int, size);
    QFETCH(int, lengthField);
    std::vector<uint8_t> bytes = WindowPlacement{}.ToBytes();
    bytes.resize(static_cast<size_t>(size));
    if (size > 0) bytes[0] = static_cast<uint8_t>(lengthField);
    QVERIFY(!WindowPlacement::FromBytes(bytes).has_value());
  }

  void rebarStateLines() {
    const std::vector<BandState> bands{{128, 0, 0x101}, {59494, 300, 0x81}, {59392, -1, 0x109}};
    const std::string text = FormatRebarState(bands);
    QCOMPARE(QString::fromStdString(text),
             QStringLiteral("wID=0080,cx=0,fStyle=00000101\nwID=E866,cx=300,fStyle=00000081\n"
                            "wID=E800,cx=-1,fStyle=00000109"));
    const auto back = ParseRebarState(text + "\nnot a band\nwID=0001,cx=1,fStyle=1 trailing");
    QCOMPARE(back.size(), size_t(3));
    QCOMPARE(back[1].id, 59494u);
    QCOMPARE(back[1].width, 300);
    QCOMPARE(back[2].style, 0x109u);
  }

  void settingsSurviveARestart() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Lanorama.conf"));
    LanoramaTestNetwork network;
    QRect geometry;
    {
      lan::ui::QSettingsStore settings(file);
      CMainFrame frame(settings, network);
      frame.show();
      QVERIFY(QTest::qWaitForWindowExposed(&frame));
      frame.setGeometry(40, 50, 700, 500);
      geometry = frame.geometry();
      frame.schemeBox().setCurrentText(QStringLiteral("Music"));
      frame.Command(ID_VIEW_SWITCH_BAR)->trigger();
      frame.Command(ID_VIEW_LOCK_TOOLBARS)->trigger();
      QVERIFY(frame.close());
    }
    lan::ui::QSettingsStore settings(file);
    QCOMPARE(settings.ReadString(kSettingsKey, "LastShemeName"), std::optional<std::string>("Music"));
    QCOMPARE(settings.ReadString(kSettingsKey, "ShowGrig"), std::nullopt);  // never written
    CMainFrame frame(settings, network);
    QCOMPARE(frame.schemeBox().currentText(), QStringLiteral("Music"));
    QCOMPARE(frame.doc().scheme().scheme().name, std::string("Music"));
    // Music's list starts in "Last Folder" order.
    QCOMPARE(frame.resultView().model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Last Folder"));
    QCOMPARE(frame.doc().store().currentOrder(), Order::LastFolder);
    QVERIFY(frame.Band(3)->isHidden());
    QVERIFY(frame.toolbarsLocked());
    QCOMPARE(frame.geometry(), geometry);
  }

  void gridModeAndSchemeFromHandWrittenValues_data() {
    QTest::addColumn<QString>("showGrig");
    QTest::addColumn<QString>("lastScheme");
    QTest::addColumn<int>("gridMode");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("SelfDraw") << "SelfDraw" << "Film" << int(GridMode::SelfDraw) << "Film";
    QTest::newRow("Standart") << "Standart" << "Clip" << int(GridMode::Standard) << "Clip";
    QTest::newRow("other case") << "selfdraw" << "film" << int(GridMode::Plain) << "All Sharing";
    QTest::newRow("empty") << "" << "" << int(GridMode::Plain) << "All Sharing";
  }
  void gridModeAndSchemeFromHandWrittenValues() {
    QFETCH(QString, showGrig);
    QFETCH(QString, lastScheme);
    QFETCH(int, gridMode);
    QFETCH(QString, scheme);
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    settings.WriteString(kSettingsKey, "ShowGrig", showGrig.toStdString());
    settings.WriteString(kSettingsKey, "LastShemeName", lastScheme.toStdString());
    CMainFrame frame(settings, network);
    QCOMPARE(int(frame.resultView().gridMode()), gridMode);
    QCOMPARE(frame.resultView().showGrid(), gridMode == int(GridMode::Standard));
    QCOMPARE(frame.schemeBox().currentText(), scheme);
  }
};

int RunWindowSettingsTest(int argc, char** argv) {
  WindowSettingsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "WindowSettingsTest.moc"
