// The tray icon's menu, tip and icon states; on the offscreen platform there is no tray, and the
// menu must still be whole and working.

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "blockmule/ui/BlockmuleTray.h"

using lan::blockmule::BlockmuleTray;

namespace {

QStringList Items(const QMenu& menu) {
  QStringList items;
  for (QAction* a : menu.actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return items;
}

}  // namespace

class BlockmuleTrayTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void theMenuHoldsAboutStopAndExitWithAboutBoldAndDefault() {
    BlockmuleTray tray;
    QCOMPARE(Items(*tray.menu()), (QStringList{"About Box", "-", "Stop", "-", "Exit"}));
    QCOMPARE(tray.menu()->defaultAction(), tray.aboutAction());
    QVERIFY(tray.aboutAction()->font().bold());
    QVERIFY(!tray.stopAction()->font().bold());
    QCOMPARE(tray.aboutAction()->data().toInt(), 16);
    QCOMPARE(tray.stopAction()->data().toInt(), 1007);
    QCOMPARE(tray.exitAction()->data().toInt(), 1);
  }

  // "Stop" is asked about each time the menu opens: grey while halted, usable while a copy runs.
  void stopIsGreyWhileHaltedWhenTheMenuOpens() {
    BlockmuleTray tray;
    tray.PrepareMenu();
    QVERIFY2(!tray.stopAction()->isEnabled(), "nothing to ask: no copy is known to run");
    bool halted = true;
    tray.SetHaltedQuery([&] { return halted; });
    for (bool h : {false, true, false}) {
      halted = h;
      bool enabledWhenShown = h;  // the wrong answer until the open menu is looked at
      QTimer::singleShot(0, [&] {
        enabledWhenShown = tray.stopAction()->isEnabled();
        tray.menu()->close();
      });
      tray.menu()->exec(QPoint(10, 10));  // opening asks again
      QCOMPARE(enabledWhenShown, !h);
    }
  }

  void eachActionAndTheLeftClickAskForTheirCommand() {
    BlockmuleTray tray;
    tray.SetHaltedQuery([] { return false; });
    tray.PrepareMenu();
    QSignalSpy about(&tray, &BlockmuleTray::aboutRequested);
    QSignalSpy stop(&tray, &BlockmuleTray::stopRequested);
    QSignalSpy exit(&tray, &BlockmuleTray::exitRequested);
    QSignalSpy restore(&tray, &BlockmuleTray::restoreRequested);
    struct Step {
      std::function<void()> act;
      QList<int> counts;  // about, stop, exit, restore
    };
    const Step steps[] = {
        {[&] { tray.aboutAction()->trigger(); }, {1, 0, 0, 0}},
        {[&] { tray.stopAction()->trigger(); }, {1, 1, 0, 0}},
        {[&] { tray.exitAction()->trigger(); }, {1, 1, 1, 0}},
        {[&] { tray.LeftClick(); }, {1, 1, 1, 1}},
    };
    for (const Step& s : steps) {
      s.act();
      QCOMPARE((QList<int>{int(about.count()), int(stop.count()), int(exit.count()), int(restore.count())}), s.counts);
    }
    // Chosen by keyboard from the open menu: Down to "Stop", Enter.
    QTimer::singleShot(0, [&] {
      QTest::keyClick(tray.menu(), Qt::Key_Down);
      QTest::keyClick(tray.menu(), Qt::Key_Down);
      QTest::keyClick(tray.menu(), Qt::Key_Return);
    });
    tray.menu()->exec(QPoint(10, 10));
    QCOMPARE(stop.count(), 2);
  }

  // The tip is the caption, at most 63 characters, never half a character.
  void theTipIsTheCaptionCutTo63Characters() {
    BlockmuleTray tray;
    QVERIFY(!BlockmuleTray::available());  // the offscreen platform has no tray
    tray.Show(QStringLiteral("Tinkerby"));
    QVERIFY(tray.shown());
    QCOMPARE(tray.tip(), QStringLiteral("Tinkerby"));
    const QString path = QStringLiteral("Blockmule: 42% \\\\FILMBOX\\films\\") + QString(80, QLatin1Char('x'));
    tray.SetTip(path);
    QCOMPARE(tray.tip(), path.left(63));
    // A character outside the basic plane across the cut is left out whole.
    const QString wide = QString(62, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F3AC") + QStringLiteral("b");
    tray.SetTip(wide);
    QCOMPARE(tray.tip(), QString(62, QLatin1Char('a')));
    const QString exact = QString(63, QChar(0x0416));  // Cyrillic, one unit each
    tray.SetTip(exact);
    QCOMPARE(tray.tip(), exact);
    tray.Hide();
    QVERIFY(!tray.shown());
  }

  // Following the window: the tip takes every caption; the icon shows the copy's percentage while
  // a progress caption shows, the idle icon at "Tinkerby", and keeps its state over a reconnect.
  void theTipAndTheIconFollowTheCaption() {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tinkerby"));
    BlockmuleTray tray;
    tray.FollowCaption(&window);
    QCOMPARE(tray.progress(), -1);
    const QImage idle = tray.icon().pixmap(32, 32).toImage();
    struct Step {
      QString caption;
      int progress;
    };
    const Step steps[] = {
        {QStringLiteral("Scaninng subdirectories. Please wait..."), -1},
        {QStringLiteral("Blockmule: 0% /films/a.avi"), 0},
        {QStringLiteral("Blockmule: 42% /films/a.avi"), 42},
        {QStringLiteral("Disconnect. Try reconnect..."), 42},
        {QStringLiteral("Connected..."), 42},
        {QStringLiteral("Blockmule: 100% /films/a.avi"), 100},
        {QStringLiteral("Tinkerby"), -1},
    };
    for (const Step& s : steps) {
      window.setWindowTitle(s.caption);
      QCOMPARE(tray.tip(), s.caption.left(63));
      QCOMPARE(tray.progress(), s.progress);
    }
    window.setWindowTitle(QStringLiteral("Blockmule: 25% x"));
    const QImage half = tray.icon().pixmap(32, 32).toImage();
    window.setWindowTitle(QStringLiteral("Blockmule: 75% x"));
    QVERIFY(half != idle);
    QVERIFY2(tray.icon().pixmap(32, 32).toImage() != half, "the ring grows with the percentage");
  }
};

int RunBlockmuleTrayTest(int argc, char** argv) {
  BlockmuleTrayTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "BlockmuleTrayTest.moc"
