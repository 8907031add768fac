// Closing the window while its search hangs in a call that ignores the stop: the window goes
// and is destroyed while the hang is still in place; the search left behind ends by itself once
// the call returns (the sanitized run catches any use of the gone window or document).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <thread>

#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CMainFrame.h"
#include "tests/support/HangingNetwork.h"

using namespace lan::lanorama;
using lan::test::HangingNetwork;

namespace {

constexpr int kWatchdogMs = 60000;  // only a guard: a close that waits for the hang fails, not hangs

// Lets the hang go after kWatchdogMs unless the test is done with it first.
class Watchdog {
 public:
  explicit Watchdog(HangingNetwork& network)
      : thread_([this, &network] {
          std::unique_lock lock(mutex_);
          if (!changed_.wait_for(lock, std::chrono::milliseconds(kWatchdogMs), [this] { return done_; })) {
            fired = true;
            network.Release();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  std::atomic<bool> fired{false};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

class ClosingTest : public QObject {
  Q_OBJECT
 private slots:
  void closingDuringAHangReturnsWhileItStillHangs_data() {
    QTest::addColumn<int>("where");
    QTest::newRow("host listing") << int(HangingNetwork::HangIn::HostListing);
    QTest::newRow("share listing") << int(HangingNetwork::HangIn::ShareListing);
    QTest::newRow("folder listing") << int(HangingNetwork::HangIn::FolderListing);
  }

  void closingDuringAHangReturnsWhileItStillHangs() {
    QFETCH(int, where);
    QTemporaryDir dir;
    for (const char* path : {"FILMBOX/films/Alien.avi", "MUSICBOX/video/Brazil.avi"}) {
      QDir().mkpath(QFileInfo(dir.filePath(path)).path());
      QFile file(dir.filePath(path));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.resize(200'000'000);  // sparse
    }
    auto network = std::make_shared<HangingNetwork>(dir.path().toStdString(), HangingNetwork::HangIn(where));
    lan::MemorySettingsStore settings;
    auto* frame = new CMainFrame(settings, network);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    frame->schemeBox().setCurrentText(QStringLiteral("Film"));
    QTest::keyClick(&frame->resultView(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(network->hanging(), 30000);

    bool hungWhenGone = false;
    {
      Watchdog watchdog(*network);
      QVERIFY(frame->close());
      QVERIFY(!frame->isVisible());
      delete frame;  // as the program's end does
      hungWhenGone = network->hanging();
      QVERIFY2(!watchdog.fired, "closing waited for a call that ignores the stop");
    }
    QVERIFY2(hungWhenGone, "the window went only because the hang ended");
    QVERIFY(settings.HasKey(kSettingsKey));  // the settings were still written at close

    network->Release();
    QTRY_COMPARE_WITH_TIMEOUT(CLanoramaDoc::searchesLeftBehind(), 0, kWatchdogMs);
  }
};

QTEST_MAIN(ClosingTest)
#include "ClosingTest.moc"
