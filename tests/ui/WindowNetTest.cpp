// The search window against the Samba test network (tools/testnet): a search as the user runs
// it, and closing while a host is frozen.

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "common/net/SmbNetwork.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/engine/Columns.h"
#include "lanorama/ui/CMainFrame.h"
#include "lanorama/ui/LanoramaCommandLine.h"
#include "tests/ui/RequireTestNet.h"

using namespace lan::lanorama;
using lan::test::TestNet;

namespace {

constexpr int kSearchTimeoutMs = 60000;

std::shared_ptr<lan::NetworkBrowser> Hosts(std::initializer_list<const char*> names) {
  lan::SmbNetworkOptions options;
  for (const char* name : names) options.hosts.push_back(TestNet::Get().Host(name).address);
  options.discovery = false;
  return std::make_shared<lan::SmbNetwork>(options);
}

bool SearchDone(CMainFrame& frame) {
  auto* find = qobject_cast<QToolButton*>(frame.Band(2)->widgetForAction(frame.Command(ID_FIND)));
  return !frame.doc().searching() && !frame.resultView().refreshing() && find->text() == QStringLiteral(" Find");
}

// "Search complete. %d files found in %d sec. Last refresh time is %s" -> the count.
int CompletedCount(const QString& status) {
  static const QRegularExpression re(
      QStringLiteral("^Search complete\\. (\\d+) files found in \\d+ sec\\. Last refresh time is .+$"));
  const auto match = re.match(status);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// This process's listing helpers that are still there (zombies too: nobody collected them).
int ListingHelpers() {
  int count = 0;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return -1;
  while (dirent* e = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == getpid() && line.substr(open + 1, close - open - 1).starts_with("lanorama-smb")) ++count;
  }
  closedir(proc);
  return count;
}

struct Thaw {
  ~Thaw() { TestNet::Get().ThawHost("ODDBOX"); }
};

}  // namespace

class WindowNetTest : public QObject {
  Q_OBJECT
 private slots:
  void f5FindsWhatTheHostsHoldAndTheCountIsTheRows() {
    REQUIRE_TESTNET_QT();
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, Hosts({"FILMBOX", "MUSICBOX", "ODDBOX"}));
    frame.resize(900, 420);
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.schemeBox().setCurrentText(QStringLiteral("Film"));
    QTest::keyClick(&frame.resultView(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(frame), kSearchTimeoutMs);

    ResultListModel& model = frame.resultView().model();
    QCOMPARE(CompletedCount(frame.statusText()), model.rowCount());
    QStringList paths;
    const int pathColumn = model.columnCount() - 1;  // the Film set ends in the full path
    for (int row = 0; row < model.rowCount(); ++row) paths << model.index(row, pathColumn).data().toString();
    QVERIFY2(paths.contains(QStringLiteral("\\\\127.0.0.2\\films\\Kino\\Solaris.avi")), qPrintable(paths.join('\n')));
    QDir().mkpath(QStringLiteral(UI_SCREENSHOTS));
    QVERIFY(frame.grab().save(QStringLiteral(UI_SCREENSHOTS "/main-window-samba-film.png")));
  }

  // F5 as the program runs it: a range on its command line, discovery on, and the hosts in the
  // range found and searched.
  void f5SweepsTheRangeOfTheCommandLineWithDiscoveryOn() {
    REQUIRE_TESTNET_QT();
    QString error;
    const auto commandLine =
        ParseCommandLine({QStringLiteral("Lanorama"), QStringLiteral("--range"), QStringLiteral("127.0.0.1-127.0.0.4")}, error);
    QVERIFY2(commandLine.has_value(), qPrintable(error));
    QVERIFY(commandLine->smb.discovery);
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, std::shared_ptr<lan::NetworkBrowser>(
                                   MakeNetwork(*commandLine, std::make_shared<lan::MemorySettingsStore>())));
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame.resultView(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(frame), kSearchTimeoutMs);
    ResultListModel& model = frame.resultView().model();
    QStringList swept;  // the range's shares (discovery may find other computers)
    for (int row = 0; row < model.rowCount(); ++row) {
      const QString host = model.index(row, 1).data().toString();
      if (host.startsWith(QStringLiteral("127.0.0."))) swept << model.index(row, 0).data().toString() + "@" + host;
    }
    QCOMPARE(swept, QStringList({"films@127.0.0.2", "music@127.0.0.3", "private@127.0.0.2", "scratch@127.0.0.2",
                                 "video@127.0.0.3"}));
  }

  // A frozen host takes connections and answers nothing: its listing helper waits on it. Closing
  // ends that helper at once instead of waiting out the server's time-out, so the search ends
  // within the window's close (it is not left behind) and no helper outlives the window.
  void closingWhileAHostIsFrozenEndsItsHelper() {
    REQUIRE_TESTNET_QT();
    Thaw thaw;
    QVERIFY(TestNet::Get().FreezeHost("ODDBOX"));
    lan::MemorySettingsStore settings;
    auto* frame = new CMainFrame(settings, Hosts({"ODDBOX"}));
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    frame->schemeBox().setCurrentText(QStringLiteral("Film"));
    QTest::keyClick(&frame->resultView(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(ListingHelpers() > 0, 5000);
    QVERIFY(frame->doc().searching());

    QVERIFY(frame->close());
    delete frame;
    QCOMPARE(ListingHelpers(), 0);
    QCOMPARE(CLanoramaDoc::searchesLeftBehind(), 0);
  }
};

QTEST_MAIN(WindowNetTest)

#include "WindowNetTest.moc"
