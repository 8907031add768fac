// The search window under a big search, on the offscreen platform:
// - start-up: from starting the process to the window's first finished paint (median of runs);
// - the longest stall of the GUI thread while a search feeds N results from a FolderNetwork
//   (the largest lateness of a 5-ms timer: how long the loop could not turn), and where in the
//   search it fell; a 0-ms timer would keep the GUI thread busy and starve the search;
// - scrolling to the first, middle and last row (scroll plus a full repaint);
// - memory per 100,000 results (resident size after the search minus before it).
//
//   lanorama_window_bench [--results N] [--hosts H] [--runs R] [--tree DIR]
//
// The folder tree (sparse films) is made once under /tmp and kept for later runs.

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <malloc.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/net/FolderNetwork.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CMainFrame.h"

extern char** environ;

using namespace lan::lanorama;

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

long ResidentKiB() {
  malloc_trim(0);
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// HOSTn/films/dNNN/<name>.avi, 1000 films a folder, sparse and above the Film scheme's minimum.
std::string MakeTree(const std::string& dir, int results, int hosts) {
  const std::string root = dir.empty() ? "/tmp/lanorama-window-bench-" + std::to_string(results) + "x" +
                                             std::to_string(hosts)
                                       : dir;
  const std::string done = root + "/.complete";
  if (access(done.c_str(), F_OK) == 0) return root;
  std::fprintf(stderr, "making %d films under %s ...\n", results, root.c_str());
  mkdir(root.c_str(), 0755);
  for (int i = 0; i < results; ++i) {
    const int host = i % hosts;
    const int inHost = i / hosts;
    const std::string share = root + "/HOST" + std::to_string(host) + "/films";
    const std::string folder = share + "/d" + std::to_string(inHost / 1000);
    if (inHost % 1000 == 0) {
      mkdir((root + "/HOST" + std::to_string(host)).c_str(), 0755);
      mkdir(share.c_str(), 0755);
      mkdir(folder.c_str(), 0755);
    }
    // Names in no particular order, so that merging really interleaves.
    const unsigned key = static_cast<unsigned>(i) * 2654435761u;
    char name[64];
    std::snprintf(name, sizeof name, "/Film %08x %d.avi", key, i);
    const std::string path = folder + name;
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr || ftruncate(fileno(f), 150'000'000) != 0) {
      std::perror(path.c_str());
      std::exit(1);
    }
    std::fclose(f);
  }
  std::fclose(std::fopen(done.c_str(), "w"));
  return root;
}

// The child of a start-up run: the window up to its first finished paint.
int StartupChild(int argc, char** argv, int64_t spawnedNs) {
  QApplication app(argc, argv);
  lan::MemorySettingsStore settings;
  lan::FolderNetwork network("/nonexistent");
  CMainFrame frame(settings, network);
  int64_t paintedNs = 0;
  struct FirstPaint : QObject {
    int64_t* at;
    explicit FirstPaint(int64_t* a) : at(a) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && *at == 0) {
        *at = -1;
        // Once this turn of the loop has painted every widget of the window.
        QTimer::singleShot(0, [this] {
          *at = NowNs();
          QCoreApplication::quit();
        });
      }
      return false;
    }
  } filter(&paintedNs);
  app.installEventFilter(&filter);
  frame.show();
  app.exec();
  std::printf("%lld\n", static_cast<long long>((paintedNs - spawnedNs) / 1000));
  return 0;
}

double StartupMs(const char* self, int runs) {
  std::vector<double> ms;
  for (int r = 0; r < runs; ++r) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const std::string spawned = std::to_string(NowNs());
    char* args[] = {const_cast<char*>(self), const_cast<char*>("--startup-child"),
                    const_cast<char*>(spawned.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) return -1;
    char buf[64] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    if (n > 0) ms.push_back(std::atof(buf) / 1000.0);
  }
  if (ms.empty()) return -1;
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--startup-child") == 0) {
    return StartupChild(argc, argv, std::atoll(argv[2]));
  }
  int results = 200'000, hosts = 20, runs = 9;
  std::string tree;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--results") == 0) results = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--hosts") == 0) hosts = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--tree") == 0) tree = argv[i + 1];
  }
  std::printf("start-up to the first finished paint: %.0f ms (median of %d)\n", StartupMs(argv[0], runs), runs);

  const std::string root = MakeTree(tree, results, hosts);
  QApplication app(argc, argv);
  lan::MemorySettingsStore settings;
  lan::FolderNetwork network(root);
  CMainFrame frame(settings, network);
  frame.resize(1000, 700);
  frame.show();
  frame.schemeBox().setCurrentText(QStringLiteral("Film"));
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300) QCoreApplication::processEvents();  // shown and painted
  const long before = ResidentKiB();

  // The GUI thread's turns: a precise 5-ms timer is late by as long as the loop was held up.
  constexpr int64_t kTickNs = 5'000'000;
  int64_t last = 0, longest = 0, longestAt = 0, turns = 0;
  bool started = false;
  QTimer turn;
  turn.setTimerType(Qt::PreciseTimer);
  turn.setInterval(static_cast<int>(kTickNs / 1'000'000));
  QObject::connect(&turn, &QTimer::timeout, [&] {
    const int64_t now = clock.nsecsElapsed();
    if (last != 0 && now - last - kTickNs > longest) {
      longest = now - last - kTickNs;
      longestAt = now;
    }
    last = now;
    ++turns;
    if (started && !frame.doc().searching() && !frame.resultView().refreshing()) QCoreApplication::quit();
  });
  QTimer::singleShot(0, [&] {
    clock.restart();
    last = 0;
    turn.start();
    frame.Command(ID_FIND)->trigger();
    started = true;
  });
  app.exec();
  turn.stop();
  const double searchS = clock.nsecsElapsed() / 1e9;
  CLanoramaView& view = frame.resultView();
  const int rows = view.model().rowCount();
  std::printf("search of %d results from %d hosts: %.2f s, %lld ticks\n", rows, hosts, searchS,
              static_cast<long long>(turns));
  std::printf("longest stall of the GUI thread: %.1f ms (at %.2f s)\n", longest / 1e6, longestAt / 1e9);

  for (int row : {0, rows / 2, rows - 1}) {
    QElapsedTimer t;
    t.start();
    view.scrollTo(view.model().index(row, 0), QAbstractItemView::PositionAtCenter);
    // Rendered into a picture: a repaint of a window that is no longer shown would paint nothing.
    const QPixmap shown = view.viewport()->grab();
    std::printf("scroll to row %d and render %dx%d: %.2f ms\n", row, shown.width(), shown.height(),
                t.nsecsElapsed() / 1e6);
  }
  const long after = ResidentKiB();
  std::printf("memory: %ld KiB before, %ld KiB after: %.1f MiB per 100,000 results\n", before, after,
              rows > 0 ? (after - before) / 1024.0 * 100'000.0 / rows : 0.0);
  return 0;
}
