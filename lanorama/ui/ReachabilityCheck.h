#pragma once
// Whether a result can still be reached, asked off the GUI thread with a time limit: a server
// that froze or vanished costs the window at most kTimeLimitMs, and the event loop runs on.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/net/NetworkBrowser.h"

namespace lan::lanorama {

class ReachabilityCheck : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTimeLimitMs = 3000;

  explicit ReachabilityCheck(NetworkBrowser& network, QObject* parent = nullptr);
  // Tells the checks still running to stop and waits for them.
  ~ReachabilityCheck() override;

  // Checks a local path, or a network path the way the search reaches it; `done` gets the
  // answer on the GUI thread, at the latest after the time limit (then: not reachable). A
  // check started while another runs replaces it: the earlier answer is never given.
  void Start(const std::string& path, std::function<void(bool reachable)> done);
  bool running() const { return current_ != nullptr; }

 private:
  struct Job {
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<int> error{0};
    std::thread thread;
  };
  void Poll();
  void Reap();

  NetworkBrowser& network_;
  std::vector<std::unique_ptr<Job>> jobs_;  // the current one and any given up on
  Job* current_ = nullptr;
  std::function<void(bool)> done_;
  QElapsedTimer started_;
  QTimer poll_;
};

}  // namespace lan::lanorama
