// The search window on a real X server with a window manager (tools/with-window-manager): frames,
// placement and focus as on a desktop, and pointer input sent through the X server (xdotool), so
// that a press lands in whatever window the server finds under the pointer.

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "FilledResultList.h"
#include "lanorama/ui/COptionsDialog.h"
#include "lanorama/ui/CPanWnd.h"
#include "lanorama/ui/WindowPlacement.h"

using namespace lan::lanorama;

namespace {

// Runs xdotool with these arguments; false when it failed.
bool XDo(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// A middle click at a point of the screen, as the user's mouse makes it.
bool MiddleClickAt(QPoint global) {
  if (!XDo({"mousemove", QString::number(global.x()), QString::number(global.y())})) return false;
  QTest::qWait(50);
  return XDo({"click", "2"});
}

CPanWnd* Marker() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* marker = qobject_cast<CPanWnd*>(w); marker != nullptr && marker->isVisible()) return marker;
  }
  return nullptr;
}

// The whole screen, window frames and all.
void ScreenShot(const QString& name) {
  QDir().mkpath(QStringLiteral(UI_SCREENSHOTS));
  QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(UI_SCREENSHOTS "/wm-") + name + ".png"));
}

}  // namespace

class WindowManagerTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
      if (!qEnvironmentVariableIsEmpty("CI")) QFAIL("no X server: tools/with-window-manager could not start one");
      QSKIP("needs an X server: run under tools/with-window-manager");
    }
  }

  void aPlacementSavedOffTheScreenOpensWithItsFrameOnIt() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    lan::MemorySettingsStore settings;
    WindowPlacement saved;
    saved.normal = QRect(area.right() - 80, area.bottom() - 38, 820, 560);  // 80 x 38 left on the screen
    settings.CreateKey(kSettingsKey);
    settings.WriteBytes(kSettingsKey, "WindowPos", saved.ToBytes());
    LanoramaTestNetwork network;
    CMainFrame frame(settings, network);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_VERIFY2(area.contains(frame.frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6").arg(frame.frameGeometry().x())
                                .arg(frame.frameGeometry().y()).arg(frame.frameGeometry().width())
                                .arg(frame.frameGeometry().height()).arg(area.width()).arg(area.height())));
    QCOMPARE(frame.size(), QSize(820, 560));  // it fits: only moved
    ScreenShot(QStringLiteral("placement-brought-back"));
  }

  void middleClickAnywhereOrEscapeEndsScrolling_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("middle click in the list away from the marker") << "list";
    QTest::newRow("middle click on the desktop") << "desktop";
    QTest::newRow("middle click on the marker") << "marker";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("another window takes the focus") << "focus";
  }
  void middleClickAnywhereOrEscapeEndsScrolling() {
    QFETCH(QString, end);
    FilledResultList list(QSize(700, 400));
    list.frame.move(100, 100);
    list.Fill(500);
    QTRY_VERIFY(list.view().verticalScrollBar()->maximum() > 0);
    QTRY_COMPARE(list.frame.pos(), QPoint(100, 100));  // the window manager has placed it
    const QPoint middle = list.view().viewport()->mapToGlobal(list.view().viewport()->rect().center());
    QVERIFY(MiddleClickAt(middle));
    QTRY_VERIFY(Marker() != nullptr);
    CPanWnd* marker = Marker();
    if (end == "marker") ScreenShot(QStringLiteral("panning-marker"));
    QPointer<CPanWnd> watch(marker);

    QWidget other;  // another window of the desktop
    if (end == "list") {
      QVERIFY(MiddleClickAt(middle + QPoint(150, 80)));
    } else if (end == "desktop") {
      QVERIFY(MiddleClickAt(list.frame.frameGeometry().bottomRight() + QPoint(40, 40)));
    } else if (end == "marker") {
      QVERIFY(MiddleClickAt(marker->geometry().center()));
    } else if (end == "escape") {
      QVERIFY(XDo({"key", "Escape"}));
    } else {
      other.setWindowTitle(QStringLiteral("Another window"));
      other.setGeometry(900, 600, 200, 150);
      other.show();
      other.activateWindow();
      QVERIFY(QTest::qWaitForWindowExposed(&other));
    }
    QTRY_VERIFY_WITH_TIMEOUT(watch.isNull() || !watch->isVisible(), 3000);
    if (end == "list") {
      QTest::qWait(200);
      QVERIFY2(Marker() == nullptr, "the click that ended the scrolling started it again");
    }
    if (end == "desktop") XDo({"key", "Escape"});  // the window manager's own menu of the desktop
    // And the next middle click starts afresh: one marker, not a second beside a stuck one.
    if (end != "focus") {
      list.frame.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&list.frame));
      QVERIFY(MiddleClickAt(middle));
      QTRY_VERIFY(Marker() != nullptr);
      QVERIFY(XDo({"key", "Escape"}));
      QTRY_VERIFY(Marker() == nullptr);
    }
  }

  void dialogsOfFixedSizeOfferNoMaximise() {
    lan::MemorySettingsStore settings;
    COptionsDialog options(settings);
    options.show();
    QVERIFY(QTest::qWaitForWindowExposed(&options));
    // What the window manager is told it may do with the window: functions, then decorations.
    // (openbox draws its theme's buttons whatever the decorations say, but keeps to the functions.)
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", QString::number(options.winId()), "_MOTIF_WM_HINTS"});
    QVERIFY(xprop.waitForFinished(5000));
    const QString hints = QString::fromUtf8(xprop.readAllStandardOutput());
    const QStringList fields = hints.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    QVERIFY2(fields.size() >= 3, qPrintable(hints));
    bool ok = false;
    const unsigned functions = fields[1].trimmed().toUInt(&ok, 16);
    QVERIFY2(ok, qPrintable(hints));
    constexpr unsigned kAll = 0x1, kMaximize = 0x10;
    QVERIFY2((functions & kAll) == 0 && (functions & kMaximize) == 0, qPrintable(hints));
    ScreenShot(QStringLiteral("options-dialog"));
  }

  void theWindowUnderItsFrame() {
    FilledResultList list(QSize(900, 560));
    list.frame.move(40, 40);
    list.Fill(40);
    list.view().setFocus();
    QTest::keyClick(&list.view(), Qt::Key_Down);
    QTest::keyClick(&list.view(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::qWait(200);
    ScreenShot(QStringLiteral("main-window"));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("QV"));
  QApplication::setApplicationName(QStringLiteral("Lanorama"));
  WindowManagerTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "WindowManagerTest.moc"
