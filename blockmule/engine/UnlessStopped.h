#pragma once
// Work that may hang on a silent server, done on a thread of its own while the caller waits for
// it, keeps its window answering and gives way to Stop at once.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace lan::blockmule {

// Runs `work` on a thread of its own and waits for it, calling `meanwhile` between short waits
// (the window thread pumps its messages there). Against a silent server an open, a read or a
// listing may hang for the library's whole time-out: once `halted` is set the wait ends and the
// work is left to end by itself; its own flag (the argument it is given) tells it to give up
// where it can, and what it got dies with it. What it throws is thrown here. Nothing when
// stopped. `work` must own what it uses but the file system.
template <class Work, class Meanwhile>
auto UnlessStopped(const std::atomic<bool>& halted, Work work, Meanwhile meanwhile)
    -> std::optional<decltype(work(std::declval<const std::atomic<bool>&>()))> {
  using Result = decltype(work(std::declval<const std::atomic<bool>&>()));
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::atomic<bool> givenUp{false};
    std::optional<Result> result;
    std::exception_ptr failure;
  };
  auto shared = std::make_shared<Shared>();
  std::thread thread([shared, work = std::move(work)]() mutable {
    std::optional<Result> result;
    std::exception_ptr failure;
    try {
      result.emplace(work(shared->givenUp));
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(shared->mutex);
    shared->result = std::move(result);
    shared->failure = failure;
    shared->done = true;
    shared->changed.notify_all();
  });
  std::unique_lock lock(shared->mutex);
  while (!shared->done) {
    if (halted) {
      shared->givenUp = true;
      // Work about to end (a local call) is given a moment, so that nothing is left running on
      // what the caller lets go next; a call that hangs is left.
      if (shared->changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return shared->done; })) {
        lock.unlock();
        thread.join();
        return std::nullopt;
      }
      lock.unlock();
      thread.detach();
      return std::nullopt;
    }
    shared->changed.wait_for(lock, std::chrono::milliseconds(10));
    if (shared->done) break;
    lock.unlock();
    meanwhile();
    lock.lock();
  }
  lock.unlock();
  thread.join();
  if (shared->failure) std::rethrow_exception(shared->failure);
  return std::move(shared->result);
}

// The same without anything to do between waits (a worker thread waits so).
template <class Work>
auto UnlessStopped(const std::atomic<bool>& halted, Work work) {
  return UnlessStopped(halted, std::move(work), [] {});
}

}  // namespace lan::blockmule
