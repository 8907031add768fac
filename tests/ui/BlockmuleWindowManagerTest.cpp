// The block copier's window run as the program runs it (CBlockmuleApp::RunWindow), on a real X
// server with a window manager and a system tray (tools/with-window-manager): minimising to the
// tray, coming back from it, and Stay on Top must never end the program.

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

#include "blockmule/engine/CopierSettings.h"
#include "blockmule/ui/BlockmuleIds.h"
#include "blockmule/ui/BlockmuleTray.h"
#include "blockmule/ui/CAboutDlg.h"
#include "blockmule/ui/CBlockmuleApp.h"
#include "blockmule/ui/CBlockmuleDlg.h"
#include "common/fs/LocalFileSystem.h"
#include "common/settings/MemorySettingsStore.h"

using namespace lan::blockmule;

namespace {

bool XDo(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

void ScreenShot(const QString& name) {
  QDir().mkpath(QStringLiteral(UI_SCREENSHOTS));
  QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(UI_SCREENSHOTS "/wm-blockmule-") + name + ".png");
}

// A property as xprop reads it: "_NET_WM_STATE(ATOM) = _NET_WM_STATE_ABOVE, ...".
QString XProp(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xprop"), arguments);
  tool.waitForFinished(5000);
  return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

bool MarkedAbove(const QWidget& w) {
  return XProp({QStringLiteral("-id"), QString::number(w.winId()), QStringLiteral("_NET_WM_STATE")})
      .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

// Whether the window manager stacks `upper` above `lower` (its list runs bottom to top).
bool StackedAbove(const QWidget& upper, const QWidget& lower) {
  const QString list = XProp({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  auto at = [&](const QWidget& w) {
    return list.indexOf(QStringLiteral("0x%1").arg(QString::number(w.winId(), 16)));
  };
  return at(upper) >= 0 && at(lower) >= 0 && at(upper) > at(lower);
}

QMessageBox* StandingQuestion() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// One step of a script: an action, then what must hold before the next step (polled).
struct Step {
  QString name;
  std::function<void()> act;
  std::function<bool()> until = [] { return true; };
};

// The window, run as the program runs it, while a script acts on it step by step from its own
// loop. Each step returns to the loop, so a loop that ends early shows as steps never reached.
struct ProgramRun {
  lan::MemorySettingsStore store;
  std::unique_ptr<CBlockmuleDlg> window;
  QStringList faults;
  size_t reached = 0;  // steps done

  explicit ProgramRun(bool stayOnTopSaved = false, bool bringToFront = true) {
    store.CreateKey(kSettingsKey);
    store.WriteDword(kSettingsKey, "StayOnTop", stayOnTopSaved ? 1 : 0);
    store.WriteDword(kSettingsKey, "Bring", bringToFront ? 1 : 0);
    window = std::make_unique<CBlockmuleDlg>(store, lan::LocalFileSystem::Instance(), QString());
  }
  // Runs the steps, then the window's Exit; the names of the steps not reached, if any.
  QStringList Run(std::vector<Step> steps) {
    steps.push_back({QStringLiteral("Exit"), [this] { window->close(); }});
    QTimer tick;
    QElapsedTimer waited;
    bool acted = false;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (reached >= steps.size()) return;
      Step& step = steps[reached];
      if (!acted) {
        acted = true;
        waited.start();
        if (reached + 1 == steps.size()) ++reached;  // Exit: the loop ends with it
        step.act();
        return;
      }
      if (step.until()) {
        ++reached;
        acted = false;
      } else if (waited.elapsed() > 5000) {
        faults << step.name + ": timed out";
        ++reached;
        acted = false;
      }
    });
    tick.start();
    CBlockmuleApp::RunWindow(*window);
    tick.stop();
    QStringList missed;
    for (size_t i = reached; i < steps.size(); ++i) missed << steps[i].name;
    return missed;
  }
};

// Exposed is not yet placed: the window manager frames a window and may move it after it is
// mapped (its frame starts as a 1x1 window and is sized after, on a busy machine late). Holds
// once the window is exposed and its place held still between two looks.
std::function<bool()> Placed(CBlockmuleDlg& w) {
  return [&w, lastSeen = QRect()]() mutable {
    if (!w.isVisible() || !w.windowHandle()->isExposed()) return false;
    const QRect now = w.geometry();
    const bool still = now == lastSeen;
    lastSeen = now;
    return still;
  };
}

}  // namespace

class BlockmuleWindowManagerTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs an X server: run under tools/with-window-manager");
    QVERIFY2(BlockmuleTray::available(), "tools/with-window-manager starts a tray");
  }

  void minimisingGoesToTheTrayAndEndsNothing() {
    ProgramRun run;
    CBlockmuleDlg& w = *run.window;
    const QStringList missed = run.Run({
        {"shown", [] {}, [&] { return w.isVisible() && w.windowHandle()->isExposed(); }},
        // The window manager's minimise, as its title bar button gives it.
        {"minimised", [&] { XDo({"windowminimize", QString::number(w.winId())}); },
         [&] { return !w.isVisible() && w.tray().shown(); }},
        {"a while in the tray", [] { ScreenShot(QStringLiteral("in-the-tray")); }},
        {"a while longer", [] {}},
        // A left click on the icon brings it back.
        {"restored", [&] { emit w.tray().restoreRequested(); },
         [&] { return w.isVisible() && !w.isMinimized() && !w.tray().shown(); }},
        {"a while after", [] {}},
    });
    QVERIFY2(missed.isEmpty(), qPrintable("the program ended before: " + missed.join(", ")));
    QVERIFY2(run.faults.isEmpty(), qPrintable(run.faults.join("; ")));
  }

  // A question that stands when the window is minimised stays in view with its window: were
  // they hidden in the tray, the box would hold the program and the icon could not be clicked.
  void aQuestionStandingWhenMinimisedStaysInView() {
    ProgramRun run;
    CBlockmuleDlg& w = *run.window;
    const QStringList missed = run.Run({
        {"shown", [] {}, [&] { return w.isVisible() && w.windowHandle()->isExposed(); }},
        {"asked", [&] { QTimer::singleShot(0, &w, [&w] { w.OnClearPathLists(); }); },
         [&] { return StandingQuestion() != nullptr && StandingQuestion()->windowHandle()->isExposed(); }},
        {"minimised", [&] { XDo({"windowminimize", QString::number(w.winId())}); }},
        {"a while", [] {}},
        {"a while longer", [] {}},
        {"still in view", [] { ScreenShot(QStringLiteral("question-after-minimise")); },
         [&] {
           QMessageBox* box = StandingQuestion();
           return w.isVisible() && !w.isMinimized() && !w.inTray() && !w.tray().shown() && box != nullptr &&
                  box->isVisible() && !box->isMinimized() && box->windowHandle()->isExposed();
         }},
        // The box minimised on its own comes back as well.
        {"box minimised", [&] { XDo({"windowminimize", QString::number(StandingQuestion()->winId())}); }},
        {"a while after", [] {}},
        {"a while longer after", [] {}},
        {"box in view", [] {},
         [&] {
           QMessageBox* box = StandingQuestion();
           return w.isVisible() && !w.isMinimized() && !w.inTray() && box != nullptr && box->isVisible() &&
                  !box->isMinimized() && box->windowHandle()->isExposed();
         }},
        {"answered", [] { QTimer::singleShot(0, [] { StandingQuestion()->button(QMessageBox::No)->click(); }); },
         [] { return StandingQuestion() == nullptr; }},
        {"minimised again", [&] { XDo({"windowminimize", QString::number(w.winId())}); },
         [&] { return !w.isVisible() && w.tray().shown(); }},
    });
    QVERIFY2(missed.isEmpty(), qPrintable("the program ended before: " + missed.join(", ")));
    QVERIFY2(run.faults.isEmpty(), qPrintable(run.faults.join("; ")));
  }

  // A box that comes up while the window is in the tray brings the window back with it, even
  // with "Bring to front when message" off; the icon goes, the box is answered in view.
  void aBoxWhileInTheTrayComesBackWithItsWindow() {
    ProgramRun run(false, false);
    CBlockmuleDlg& w = *run.window;
    const QStringList missed = run.Run({
        {"shown", [] {}, [&] { return w.isVisible() && w.windowHandle()->isExposed(); }},
        {"in the tray", [&] { XDo({"windowminimize", QString::number(w.winId())}); },
         [&] { return !w.isVisible() && w.tray().shown(); }},
        {"asked", [&] { QTimer::singleShot(0, &w, [&w] { w.OnClearPathLists(); }); },
         [&] {
           QMessageBox* box = StandingQuestion();
           return box != nullptr && box->windowHandle()->isExposed() && w.isVisible() && !w.isMinimized() &&
                  w.windowHandle()->isExposed() && !w.inTray() && !w.tray().shown();
         }},
        {"seen", [] { ScreenShot(QStringLiteral("question-from-the-tray")); }},
        {"answered", [] { QTimer::singleShot(0, [] { StandingQuestion()->button(QMessageBox::No)->click(); }); },
         [] { return StandingQuestion() == nullptr; }},
    });
    QVERIFY2(missed.isEmpty(), qPrintable("the program ended before: " + missed.join(", ")));
    QVERIFY2(run.faults.isEmpty(), qPrintable(run.faults.join("; ")));
  }

  // Pictures to look at, under a real window manager: folded, unfolded, the About box.
  void theWindowAsItLooks() {
    ProgramRun run;
    CBlockmuleDlg& w = *run.window;
    auto about = [] { return qobject_cast<CAboutDlg*>(QApplication::activeModalWidget()); };
    const QStringList missed = run.Run({
        {"shown", [] {}, [&] { return w.isVisible() && w.windowHandle()->isExposed(); }},
        {"folded", [] { ScreenShot(QStringLiteral("folded")); }},
        {"unfolded", [&] { w.OnFold(); }, [&] { return w.expanded(); }},
        {"seen unfolded", [] { ScreenShot(QStringLiteral("unfolded")); }},
        {"about", [&] { QTimer::singleShot(0, &w, [&w] { w.OnAbout(); }); },
         [&] { return about() != nullptr && about()->windowHandle()->isExposed(); }},
        {"seen about", [] { ScreenShot(QStringLiteral("about")); }},
        {"about closed", [&] { about()->reject(); }, [&] { return about() == nullptr; }},
    });
    QVERIFY2(missed.isEmpty(), qPrintable("the program ended before: " + missed.join(", ")));
    QVERIFY2(run.faults.isEmpty(), qPrintable(run.faults.join("; ")));
  }

  void stayOnTopChangesNothingElse() {
    ProgramRun run;
    CBlockmuleDlg& w = *run.window;
    QRect before;
    auto* stayOnTop = w.Control<QPushButton>(IDC_STAY_ON_TOP);
    auto clickAndCheck = [&](bool on) {
      return Step{on ? QStringLiteral("on top") : QStringLiteral("not on top"),
                  [=] { QTest::mouseClick(stayOnTop, Qt::LeftButton); },
                  [&w, on, &before] {
                    return w.isVisible() && w.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on &&
                           w.geometry() == before;
                  }};
    };
    const QStringList missed = run.Run({
        {"shown and placed", [] {}, Placed(w)},
        {"placed", [&] { before = w.geometry(); }},
        clickAndCheck(true),
        {"a while", [] {}},
        clickAndCheck(false),
        {"a while after", [] {}},
    });
    QVERIFY2(missed.isEmpty(), qPrintable("the program ended before: " + missed.join(", ")));
    QVERIFY2(run.faults.isEmpty(), qPrintable(run.faults.join("; ")));
  }

  // On top before the tray, on top after it: another window activated later stays below.
  void stayOnTopOutlastsATripToTheTray() {
    ProgramRun run(true);
    CBlockmuleDlg& w = *run.window;
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(600, 500);
    const QStringList missed = run.Run({
        {"shown and placed", [] {}, Placed(w)},
        {"minimised", [&] { XDo({"windowminimize", QString::number(w.winId())}); },
         [&] { return !w.isVisible() && w.tray().shown(); }},
        {"restored", [&] { emit w.tray().restoreRequested(); }, Placed(w)},
        {"marked above", [] {}, [&] { return MarkedAbove(w); }},
        {"another window activated",
         [&] {
           other.show();
           other.raise();
           other.activateWindow();
         },
         [&] { return other.isVisible() && other.windowHandle()->isExposed() && other.isActiveWindow(); }},
        {"still above it", [] {}, [&] { return StackedAbove(w, other); }},
        {"picture", [] { ScreenShot(QStringLiteral("on-top-after-the-tray")); }},
    });
    QVERIFY2(missed.isEmpty(), qPrintable("the program ended before: " + missed.join(", ")));
    QVERIFY2(run.faults.isEmpty(), qPrintable(run.faults.join("; ")));
  }

  void startedOnTopOpensCentred() {
    ProgramRun run(true);
    CBlockmuleDlg& w = *run.window;
    QRect placed;
    const QStringList missed = run.Run({
        {"shown and placed", [] {}, Placed(w)},
        {"read", [&] { placed = w.geometry(); }},
    });
    QVERIFY2(missed.isEmpty(), qPrintable("the program ended before: " + missed.join(", ")));
    QVERIFY2(run.faults.isEmpty(), qPrintable(run.faults.join("; ")));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString where = QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                              .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())
                              .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    QVERIFY2(area.contains(placed), qPrintable("the window is not whole on the screen: " + where));
    QVERIFY2((placed.center() - area.center()).manhattanLength() < 80, qPrintable("not centred: " + where));
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Tinkerby's Soft"));
  QApplication::setApplicationName(QStringLiteral("Blockmule"));
  BlockmuleWindowManagerTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "BlockmuleWindowManagerTest.moc"
