#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolBar>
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

namespace {

// The bands in the order of the window's bar area (rows, then left to right), with the rows
// they start: what a restart must bring back.
struct BandPlace {
  unsigned id;
  bool startsRow;
  bool shown;
  QRect geometry;
  bool operator==(const BandPlace&) const = default;
};

QList<BandPlace> BandPlaces(CMainFrame& frame) {
  QList<BandPlace> places;
  // The layout lists the bars in their order; hidden ones keep their places.
  for (int i = 0; QLayoutItem* item = frame.layout()->itemAt(i); ++i) {
    auto* bar = qobject_cast<QToolBar*>(item->widget());
    if (bar == nullptr) continue;
    places.push_back({bar->objectName().toUInt(), places.isEmpty() || frame.toolBarBreak(bar),
                      !bar->isHidden(), bar->isHidden() ? QRect() : bar->geometry()});
  }
  return places;
}

QString PlacesText(const QList<BandPlace>& places) {
  QString text;
  for (const BandPlace& p : places) {
    text += QStringLiteral("%1%2%3 %4,%5 %6x%7; ")
                .arg(p.startsRow ? QStringLiteral("| ") : QString())
                .arg(p.id)
                .arg(p.shown ? QString() : QStringLiteral(" hidden"))
                .arg(p.geometry.x())
                .arg(p.geometry.y())
                .arg(p.geometry.width())
                .arg(p.geometry.height());
  }
  return text;
}

// A user's drag of a band by its handle, `dx` pixels along its row.
void DragBand(QToolBar* bar, int dx) {
  QStyleOptionToolBar option;
  option.initFrom(bar);
  option.features = QStyleOptionToolBar::Movable;
  option.state |= QStyle::State_Horizontal;
  const QPoint handle = bar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, bar).center();
  QTest::mousePress(bar, Qt::LeftButton, {}, handle);
  for (int step = 1; step <= 4; ++step) {
    const QPoint at = handle + QPoint(dx * step / 4, 0);
    QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &move);
  }
  QTest::mouseRelease(bar, Qt::LeftButton, {}, handle + QPoint(dx, 0));
}

std::string Line(unsigned id, int cx, unsigned style) {
  return FormatRebarState({BandState{id, cx, style}});
}

}  // namespace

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

  void placementWithoutARealRectangleIsNotUsed_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("bottom");
    QTest::newRow("right left of left") << 100 << 100 << -1 << 600;
    QTest::newRow("bottom above top") << 100 << 100 << 900 << 99;
    QTest::newRow("empty") << 100 << 100 << 100 << 600;
    QTest::newRow("wider than an int") << INT32_MIN << 0 << INT32_MAX << 600;
  }
  void placementWithoutARealRectangleIsNotUsed() {
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, right);
    QFETCH(int, bottom);
    std::vector<uint8_t> bytes = WindowPlacement{}.ToBytes();
    for (auto [field, value] : {std::pair{7, left}, {8, top}, {9, right}, {10, bottom}}) {
      for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(field * 4 + i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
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

  // Lines that are not bands are left out: numbers that do not fit, trailing text, signs where
  // none belong. A carriage return before the line feed is allowed.
  void rebarStateLinesThatAreNotBands_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isBand");
    QTest::newRow("band") << "wID=E866,cx=300,fStyle=00000081" << true;
    QTest::newRow("carriage return") << "wID=E866,cx=300,fStyle=00000081\r" << true;
    QTest::newRow("negative width") << "wID=E866,cx=-300,fStyle=00000081" << true;
    QTest::newRow("width past int") << "wID=E866,cx=99999999999,fStyle=00000081" << false;
    QTest::newRow("id past 32 bits") << "wID=1FFFFFFFF,cx=3,fStyle=1" << false;
    QTest::newRow("width with letters") << "wID=E866,cx=12ab,fStyle=1" << false;
    QTest::newRow("negative id") << "wID=-1,cx=3,fStyle=1" << false;
    QTest::newRow("plus sign") << "wID=E866,cx=+3,fStyle=1" << false;
    QTest::newRow("cut after the width") << "wID=E866,cx=3" << false;
    QTest::newRow("cut in the style") << "wID=E866,cx=3,fStyle=" << false;
    QTest::newRow("empty width") << "wID=E866,cx=,fStyle=1" << false;
    QTest::newRow("blank inside") << "wID=E866, cx=3,fStyle=1" << false;
    QTest::newRow("empty") << "" << false;
  }
  void rebarStateLinesThatAreNotBands() {
    QFETCH(QString, line);
    QFETCH(bool, isBand);
    QCOMPARE(ParseRebarState(line.toStdString()).size(), size_t(isBand ? 1 : 0));
  }

  // The user moves the Switch Bar up beside the Address Bar, drags it to the right (the Address
  // Bar grows) and hides the Tool Bar; after a restart every band is where it was.
  void bandLayoutSurvivesARestart() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Lanorama.conf"));
    LanoramaTestNetwork network;
    QList<BandPlace> before;
    std::optional<std::string> saved;
    {
      lan::ui::QSettingsStore settings(file);
      CMainFrame frame(settings, network);
      frame.resize(900, 500);
      frame.show();
      QVERIFY(QTest::qWaitForWindowExposed(&frame));
      frame.removeToolBarBreak(frame.Band(3));  // the Switch Bar joins the Address Bar's row
      frame.Band(1)->hide();
      QTRY_COMPARE(frame.Band(3)->y(), frame.Band(2)->y());
      const int addressWidth = frame.Band(2)->width();
      DragBand(frame.Band(3), 150);
      QTRY_VERIFY(frame.Band(2)->width() >= addressWidth + 100);
      before = BandPlaces(frame);
      QVERIFY(frame.close());
      saved = settings.ReadString(kRebarStateKey, kRebarStateValue);
    }
    QVERIFY(saved.has_value());
    QCOMPARE(std::count(saved->begin(), saved->end(), '\n'), 3);  // four bands
    lan::ui::QSettingsStore settings(file);
    CMainFrame frame(settings, network);
    frame.resize(900, 500);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_COMPARE(PlacesText(BandPlaces(frame)), PlacesText(before));
    // Saved again unchanged, it reads the same.
    QVERIFY(frame.close());
    QCOMPARE(settings.ReadString(kRebarStateKey, kRebarStateValue), saved);
  }

  // Whatever lies under "RebarState", the window comes up with each band once in its bar area,
  // the menu shown, every shown band inside the window.
  void hostileBandLayouts_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<unsigned>>("order");  // expected, when it matters
    QTest::addColumn<QList<unsigned>>("hidden");
    const unsigned menu = BAR_MENU, tool = BAR_TOOL, address = BAR_ADDRESS, switches = BAR_SWITCH;
    const QList<unsigned> standard{menu, tool, address, switches};
    auto text = [](std::initializer_list<std::string> lines) {
      std::string out;
      for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
      return QString::fromStdString(out);
    };
    QTest::newRow("empty") << QString() << standard << QList<unsigned>{};
    QTest::newRow("garbage") << QStringLiteral("\x01\x02garbage\n\n,,,\nwID=\nwID=0080,cx=")
                             << standard << QList<unsigned>{};
    QTest::newRow("unknown ids") << text({Line(0x1234, 100, 1), Line(0, 5, 1), Line(0xFFFFFFFF, 9, 9)})
                                 << standard << QList<unsigned>{};
    QTest::newRow("cut short") << text({Line(switches, 200, 1), "wID=E866,cx=3"})
                               << QList<unsigned>{switches, menu, tool, address} << QList<unsigned>{};
    QTest::newRow("huge widths")
        << text({Line(switches, 2147483647, 1), Line(tool, 2147483647, 0), Line(address, 2000000000, 0),
                 Line(menu, 2147483647, 0)})
        << QList<unsigned>{switches, tool, address, menu} << QList<unsigned>{};
    QTest::newRow("negative widths")
        << text({Line(menu, -2147483647 - 1, 1), Line(tool, -5, 0), Line(address, -1, 1), Line(switches, -100, 0)})
        << standard << QList<unsigned>{};
    QTest::newRow("numbers past int") << QStringLiteral("wID=0080,cx=99999999999999999999,fStyle=1\n"
                                                        "wID=E866,cx=1,fStyle=FFFFFFFFFFFF")
                                      << standard << QList<unsigned>{};
    QTest::newRow("duplicates: the first counts")
        << text({Line(address, 300, 1), Line(menu, 200, 1), Line(address, 50, 9), Line(menu, 10, 9),
                 Line(tool, 100, 1), Line(tool, 100, 9)})
        << QList<unsigned>{address, menu, tool, switches} << QList<unsigned>{};
    QTest::newRow("everything hidden: the menu stays")
        << text({Line(menu, 100, 9), Line(tool, 100, 9), Line(address, 100, 9), Line(switches, 100, 9)})
        << standard << QList<unsigned>{tool, address, switches};
    QTest::newRow("one row, no breaks")
        << text({Line(menu, 300, 0), Line(tool, 300, 0), Line(address, 300, 0), Line(switches, 300, 0)})
        << standard << QList<unsigned>{};
    QTest::newRow("every style bit")
        << text({Line(menu, 100, 0xFFFFFFFF), Line(tool, 100, 0xFFFFFFFF)}) << standard
        << QList<unsigned>{tool};
    QTest::newRow("windows line ends")
        << QString::fromStdString(Line(switches, 100, 1) + "\r\n" + Line(menu, 100, 1) + "\r\n")
        << QList<unsigned>{switches, menu, tool, address} << QList<unsigned>{};
    std::string many;
    for (int i = 0; i < 20000; ++i) many += Line(0x7000 + static_cast<unsigned>(i % 50), i, 1) + "\n";
    QTest::newRow("twenty thousand lines") << QString::fromStdString(many + Line(tool, 100, 1))
                                           << QList<unsigned>{tool, menu, address, switches}
                                           << QList<unsigned>{};
  }
  void hostileBandLayouts() {
    QFETCH(QString, value);
    QFETCH(QList<unsigned>, order);
    QFETCH(QList<unsigned>, hidden);
    LanoramaTestNetwork network;
    lan::MemorySettingsStore settings;
    settings.WriteString(kRebarStateKey, kRebarStateValue, value.toStdString());
    CMainFrame frame(settings, network);
    frame.resize(700, 400);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTest::qWait(0);
    const QList<BandPlace> places = BandPlaces(frame);
    QList<unsigned> ids, hiddenIds;
    for (const BandPlace& place : places) {
      ids << place.id;
      if (!place.shown) hiddenIds << place.id;
    }
    QVERIFY2(ids == order, qPrintable(PlacesText(places)));
    QCOMPARE(hiddenIds, hidden);
    for (int i = 0; i < 4; ++i) {
      QToolBar* band = frame.Band(i);
      QCOMPARE(frame.toolBarArea(band), Qt::TopToolBarArea);
      if (band->isHidden()) continue;
      QVERIFY2(band->geometry().left() >= 0 && band->geometry().right() < frame.width() &&
                   band->width() >= band->minimumSizeHint().width() && band->height() > 0,
               qPrintable(PlacesText(places)));
    }
    QVERIFY(!frame.Band(0)->isHidden());
    // What it saves next time is a layout of the four bands, once each.
    QVERIFY(frame.close());
    const auto again = ParseRebarState(settings.ReadString(kRebarStateKey, kRebarStateValue).value_or(""));
    QCOMPARE(again.size(), size_t(4));
    QList<unsigned> savedIds;
    for (const BandState& band : again) {
      savedIds << band.id;
      QVERIFY(band.width >= 0 && band.width <= 16384);
    }
    QCOMPARE(savedIds, order);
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
