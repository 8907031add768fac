#pragma once
// The running copy command, shared by the window thread and the one worker at a time.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace lan::blockmule {

// Auto-reset: a successful TryWait takes the signal.
class AutoResetEvent {
 public:
  void Set() {
    {
      std::lock_guard lock(mutex_);
      signalled_ = true;
    }
    set_.notify_all();
  }
  bool TryWait() { return WaitFor(std::chrono::milliseconds(0)); }
  // Waits at most `most` for the signal; true when it came (and was taken).
  bool WaitFor(std::chrono::milliseconds most) {
    std::unique_lock lock(mutex_);
    set_.wait_for(lock, most, [this] { return signalled_; });
    const bool was = signalled_;
    signalled_ = false;
    return was;
  }

 private:
  std::mutex mutex_;
  std::condition_variable set_;
  bool signalled_ = false;
};

struct TransferState {
  std::string sourcePath, destPath;
  std::string workerSource, workerDest;
  std::atomic<bool> halted{true};
  std::atomic<bool> closeRequested{false};
  std::atomic<bool> directoryMode{false};
  std::atomic<bool> blockMode{false};
  std::atomic<bool> directoryRunning{false};
  std::atomic<int32_t> filesDone{0}, filesTotal{0};
  std::atomic<int64_t> bytesDone{0}, bytesTotal{0};  // 64-bit: files of any size
  // The current file, or the block being copied: what is there of it, out of how much.
  std::atomic<int64_t> fileDone{0}, fileSize{0};
  std::atomic<int32_t> workerResult{0};
  AutoResetEvent workerDone;

  // Block copy.
  uint32_t headerKB = 1;
  std::atomic<bool> headerPass{false};
  uint32_t blockKB = 102400;
  uint32_t blockNumber = 0;

  // Directory copy.
  std::string savedSourceRoot, savedDestRoot;
};

}  // namespace lan::blockmule
