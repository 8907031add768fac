#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

#include "ui/GuiThreadCall.h"

using lan::ui::GuiThreadCall;
using namespace std::chrono_literals;

class GuiThreadCallTest : public QObject {
  Q_OBJECT
 private slots:
  void onTheGuiThreadTheWorkRunsAtOnce() {
    QObject window;
    GuiThreadCall call(&window);
    bool ran = false;
    // No event loop turns here: a queued hand-over would wait for ever.
    QVERIFY(call.CallAndWait([&] { ran = true; }, 1h));
    QVERIFY(ran);
  }

  void fromAnEngineThreadTheWorkRunsOnTheGuiThreadBeforeTheCallReturns() {
    QObject window;
    GuiThreadCall call(&window);
    std::atomic<QThread*> ranOn{nullptr};
    std::atomic<bool> returned{false}, result{false}, doneBeforeReturn{false};
    std::thread engine([&] {
      result = call.CallAndWait([&] { ranOn = QThread::currentThread(); });
      doneBeforeReturn = ranOn.load() != nullptr;
      returned = true;
    });
    QTRY_VERIFY(returned.load());
    engine.join();
    QVERIFY(result.load());
    QVERIFY(doneBeforeReturn.load());
    QCOMPARE(ranOn.load(), QThread::currentThread());
  }

  void postedWorkRunsInOrder() {
    QObject window;
    GuiThreadCall call(&window);
    std::vector<int> seen;
    std::thread engine([&] {
      for (int i = 0; i < 100; ++i) call.Post([&seen, i] { seen.push_back(i); });
      call.CallAndWait([&seen] { seen.push_back(100); });
    });
    QTRY_COMPARE(seen.size(), size_t(101));
    engine.join();
    for (int i = 0; i <= 100; ++i) QCOMPARE(seen[i], i);
  }

  void aBusyGuiThreadMakesTheWaitEndAtItsTimeOut() {
    QObject window;
    GuiThreadCall call(&window);
    std::atomic<bool> result{true};
    // The GUI thread turns no event loop until the engine thread has given up.
    std::thread engine([&] { result = call.CallAndWait([] {}, 50ms); });
    engine.join();
    QVERIFY(!result.load());
  }

  void shutdownReleasesAnEngineThreadTheGuiThreadWaitsFor() {
    QObject window;
    GuiThreadCall call(&window);
    std::atomic<bool> calling{false}, result{true};
    std::atomic<int> ran{0};
    std::thread engine([&] {
      calling = true;
      result = call.CallAndWait([&] { ++ran; }, 1h);
    });
    while (!calling) std::this_thread::yield();
    // The window closes: it shuts the port, then waits for the engine without turning events.
    call.Shutdown();
    engine.join();
    QVERIFY(!result.load());
    QCoreApplication::processEvents();
    QCOMPARE(ran.load(), 0);  // nothing runs after the shutdown
    QVERIFY(!call.CallAndWait([&] { ++ran; }, 1h));
    call.Post([&] { ++ran; });
    QCoreApplication::processEvents();
    QCOMPARE(ran.load(), 0);
  }

  void workForAWindowThatIsGoneIsDropped() {
    auto* window = new QObject;
    GuiThreadCall call(window);
    std::atomic<int> ran{0};
    std::thread engine([&] { call.Post([&] { ++ran; }); });
    engine.join();
    delete window;
    QCoreApplication::processEvents();
    QCOMPARE(ran.load(), 0);
    QVERIFY(!call.CallAndWait([&] { ++ran; }, 1h));
  }
};

int RunGuiThreadCallTest(int argc, char** argv) {
  GuiThreadCallTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "GuiThreadCallTest.moc"
