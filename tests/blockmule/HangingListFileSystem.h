#pragma once
// A file system whose listing of one folder hangs, as on a server that stops answering.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ForwardingFileSystem.h"

namespace lan::test {

// A folder on a server that stops answering: its listing hangs until released (or for a minute
// at most, so that a walk that never gives way fails the test instead of hanging it).
class HangingListFileSystem final : public ForwardingFileSystem {
 public:
  HangingListFileSystem(FileSystem& inner, std::string folder, int listing)
      : ForwardingFileSystem(inner), folder_(std::move(folder)), listing_(listing) {}
  // One that lives to the end of the program: a listing given up may still be in it when its
  // test ends.
  static HangingListFileSystem& LeftBehind(FileSystem& inner, std::string folder, int listing) {
    static auto* kept = new std::vector<std::unique_ptr<HangingListFileSystem>>;
    return *kept->emplace_back(std::make_unique<HangingListFileSystem>(inner, std::move(folder), listing));
  }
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
