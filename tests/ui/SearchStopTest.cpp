// Stopping a search from the window, and what the window says about hosts it could not search.

#include <QApplication>
#include <QElapsedTimer>
#include <thread>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "LanoramaTestNetwork.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CMainFrame.h"
#include "tests/ui/Screenshot.h"

using namespace lan::lanorama;

namespace {

// The test network's two hosts, one that refuses every connection, and one whose share list
// comes only when released (or the search is stopped).
class NetworkWithTroubles : public lan::NetworkBrowser {
 public:
  bool EnumerateHosts(std::vector<lan::HostInfo>& hosts, const std::atomic<bool>& stop) override {
    if (!good_.EnumerateHosts(hosts, stop)) return false;
    hosts.push_back({"DEADBOX", "127.0.0.99"});
    hosts.push_back({"SLOW<b>BOX</b>", "127.0.0.98"});  // a name is data, never markup
    return true;
  }
  std::optional<lan::ShareListing> ListShares(const lan::HostInfo& host, const std::atomic<bool>& stop) override {
    int error = 0;
    return ListSharesOrError(host, stop, error);
  }
  std::optional<lan::ShareListing> ListSharesOrError(const lan::HostInfo& host, const std::atomic<bool>& stop,
                                                      int& error) override {
    error = 0;
    if (host.name == "DEADBOX") {
      error = ECONNREFUSED;
      return std::nullopt;
    }
    if (host.name.starts_with("SLOW")) {
      while (!released_ && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (stop) {
        error = ECANCELED;
        return std::nullopt;
      }
      return lan::ShareListing{};
    }
    return good_.ListShares(host, stop);
  }
  void Release() { released_ = true; }

 private:
  LanoramaTestNetwork good_;
  std::atomic<bool> released_{false};
};

QString FindButtonText(CMainFrame& frame) {
  return qobject_cast<QToolButton*>(frame.Band(2)->widgetForAction(frame.Command(ID_FIND)))->text();
}

}  // namespace

class SearchStopTest : public QObject {
  Q_OBJECT
 private slots:
  void stoppingKeepsWhatWasFoundAndSaysWhatWasMissed_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("notice");
    QTest::newRow("the Stop button") << "button" << "Search stopped. 4 files found in"
                                     << "2 hosts not searched \u2014 details";
    QTest::newRow("F5 again") << "F5" << "Search stopped. 4 files found in" << "2 hosts not searched \u2014 details";
    QTest::newRow("Escape in the list") << "Escape" << "Search stopped. 4 files found in"
                                        << "2 hosts not searched \u2014 details";
    QTest::newRow("left to its end") << "release" << "Search complete. 4 files found in"
                                     << "1 host not searched \u2014 details";
  }
  void stoppingKeepsWhatWasFoundAndSaysWhatWasMissed() {
    QFETCH(QString, how);
    QFETCH(QString, status);
    QFETCH(QString, notice);
    NetworkWithTroubles network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.resize(900, 500);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.schemeBox().setCurrentText(QStringLiteral("Film"));
    frame.resultView().setFocus();
    QTest::keyClick(&frame.resultView(), Qt::Key_F5);
    QCOMPARE(FindButtonText(frame), QStringLiteral(" St&op"));
    // Every host but the slow one done: the status line's tooltip names the one still searched.
    auto* pane = frame.findChild<QLabel*>(QStringLiteral("status pane"));
    QTRY_VERIFY_WITH_TIMEOUT(frame.doc().remainingHosts() == 1 && frame.doc().runningHosts().size() == 1, 10000);
    QTRY_COMPARE(pane->accessibleDescription(), QStringLiteral("Still searching: \\\\SLOW<b>BOX</b>"));
    // One host a line, never wrapped inside a name, and a name is never markup.
    QCOMPARE(pane->toolTip(), QStringLiteral("<p style=\"white-space:pre\">Still searching:<br>\\\\SLOW&lt;b&gt;BOX&lt;/b&gt;</p>"));
    QVERIFY(!frame.skippedNotice().isVisible());

    QElapsedTimer clock;
    clock.start();
    if (how == "button") {
      qobject_cast<QToolButton*>(frame.Band(2)->widgetForAction(frame.Command(ID_FIND)))->click();
    } else if (how == "F5") {
      QTest::keyClick(&frame.resultView(), Qt::Key_F5);
    } else if (how == "Escape") {
      QTest::keyClick(&frame.resultView(), Qt::Key_Escape);
    } else {
      network.Release();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!frame.doc().searching() && FindButtonText(frame) == QStringLiteral(" Find"), 2000);
    if (how != "release") QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(frame.statusText().startsWith(status), qPrintable(frame.statusText()));
    QTRY_COMPARE(frame.resultView().model().rowCount(), 4);
    QVERIFY(pane->toolTip().isEmpty());
    QTRY_VERIFY(frame.skippedNotice().isVisible());
    QCOMPARE(frame.skippedNotice().text(), notice);
    QCOMPARE(frame.skippedNotice().accessibleName(), notice);

    // The notice opens the report: one row per host, with its reason; names as plain text.
    QStringList rows;
    QTimer::singleShot(0, [&] {
      QWidget* report = QApplication::activeModalWidget();
      if (report == nullptr) return;
      auto* places = report->findChild<QTreeWidget*>(QStringLiteral("skipped places"));
      for (int i = 0; places != nullptr && i < places->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = places->topLevelItem(i);
        rows << item->text(0) + " | " + item->text(1) + " | " + item->text(2);
      }
      Screenshot(*report, "skipped-hosts-report");
      QTest::keyClick(report, Qt::Key_Escape);
    });
    frame.skippedNotice().setFocus();
    QTest::keyClick(&frame.skippedNotice(), Qt::Key_Space);
    QVERIFY2(rows.contains(QStringLiteral("\\\\DEADBOX | (all) | refused the connection")), qPrintable(rows.join("\n")));
    QCOMPARE(rows.size(), how == "release" ? 1 : 2);
    if (how != "release") {
      QVERIFY2(rows.filter(QStringLiteral("\\\\SLOW<b>BOX</b> | (all) | the search was stopped")).size() == 1,
               qPrintable(rows.join("\n")));
    }
    if (how == "button") Screenshot(frame, "main-window-search-stopped");
    // Tab from the list reaches the notice.
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.resultView().setFocus();
    QTest::keyClick(&frame.resultView(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &frame.skippedNotice());

    // Ctrl+N empties the list: what the last search missed no longer describes it.
    if (how == "F5") {
      QTest::keyClick(&frame.resultView(), Qt::Key_N, Qt::ControlModifier);
      QVERIFY(!frame.skippedNotice().isVisible());
      return;
    }

    // The next search starts afresh: no notice, and a stop is not carried over.
    network.Release();
    frame.Command(ID_FIND)->trigger();
    QVERIFY(frame.doc().searching());
    QVERIFY(!frame.skippedNotice().isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!frame.doc().searching() && FindButtonText(frame) == QStringLiteral(" Find"), 10000);
    QVERIFY2(frame.statusText().startsWith(QStringLiteral("Search complete. 4 files found in")),
             qPrintable(frame.statusText()));
  }

  void noComputersSaysWhereToNameThem() {
    class Empty : public lan::NetworkBrowser {
     public:
      bool EnumerateHosts(std::vector<lan::HostInfo>&, const std::atomic<bool>&) override { return true; }
      std::optional<lan::ShareListing> ListShares(const lan::HostInfo&, const std::atomic<bool>&) override {
        return std::nullopt;
      }
    } network;
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, network);
    frame.show();
    frame.Command(ID_FIND)->trigger();
    QTRY_VERIFY(!frame.doc().searching() && FindButtonText(frame) == QStringLiteral(" Find"));
    QTRY_VERIFY2(frame.statusText().startsWith(QStringLiteral("No computers found... Sorry. Press F5 to try again.")),
                 qPrintable(frame.statusText()));
    QVERIFY2(frame.statusText().contains(QStringLiteral("Options")), qPrintable(frame.statusText()));
    QVERIFY(!frame.skippedNotice().isVisible());
  }
};

int RunSearchStopTest(int argc, char** argv) {
  SearchStopTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "SearchStopTest.moc"
