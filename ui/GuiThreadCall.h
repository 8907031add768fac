#pragma once
// Calls from an engine thread onto the GUI thread, for the ports through which engines talk to
// their windows.
//
// Post() hands the work over and returns. CallAndWait() returns once the GUI thread has done it,
// as a port call that the window must finish before the engine goes on. It never deadlocks:
// - on the GUI thread itself the work runs at once;
// - a wait ends after its time-out, and at once after Shutdown(), which the window calls before
//   it waits for the engine's threads (so a GUI thread joining an engine thread that is waiting
//   for it releases it instead).
// The work must own what it uses (capture by value): after a time-out or Shutdown() it may
// still run, or never, after the caller has gone on.

#include <QObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace lan::ui {

class GuiThreadCall {
 public:
  // The work runs in the thread of `context` and is dropped when `context` is gone.
  explicit GuiThreadCall(QObject* context);

  void Post(std::function<void()> work);
  // True when the work has run; false after a time-out or Shutdown().
  bool CallAndWait(std::function<void()> work,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // From now on nothing more runs, every wait ends at once, and the calls return at once.
  void Shutdown();
  bool shutDown() const;

 private:
  // Shared with the queued work, which may outlive this object.
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool shutDown = false;
  };

  bool OnContextThread() const;

  QPointer<QObject> context_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace lan::ui
