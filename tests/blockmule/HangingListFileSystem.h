#pragma once
// A file system whose listing of one folder hangs, as on a server that stops answering.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "tests/support/ForwardingFileSystem.h"

namespace lan::test {

// A folder on a server that stops answering: its listing hangs until released (or for a minute
// at most, so that a walk that never gives way fails the test instead of hanging it).
class HangingListFileSystem final : public ForwardingFileSystem {
 public:
  HangingListFileSystem(FileSystem& inner, std::string folder, int listing)
      : ForwardingFileSystem(inner), folder_(std::move(folder)), listing_(listing) {}
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override {
    if (folder == folder_) {
      std::unique_lock lock(mutex_);
      if (++listed_ == listing_) {
        hung = true;
        if (!released_.wait_for(lock, std::chrono::minutes(1), [this] { return free_; })) neverReleased = true;
        hung = false;
      }
    }
    return inner_.List(folder);
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      free_ = true;
    }
    released_.notify_all();
  }
  std::atomic<bool> hung{false}, neverReleased{false};

 private:
  std::string folder_;
  int listing_;
  std::mutex mutex_;
  std::condition_variable released_;
  int listed_ = 0;
  bool free_ = false;
};

}  // namespace lan::test
