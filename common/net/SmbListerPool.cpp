#include "common/net/SmbListerPool.h"

#include <algorithm>
#include <chrono>

#include "common/net/NetworkBrowser.h"

namespace lan {

namespace {
constexpr auto kStopCheck = std::chrono::milliseconds(100);
}

SmbListerPool::SmbListerPool(std::unique_ptr<SmbLister> first, Starter start, int most,
                             const std::atomic<bool>* stop)
    : start_(std::move(start)), most_(std::max(1, most)), stop_(stop) {
  if (first) {
    idle_.push_back(first.get());
    all_.push_back(std::move(first));
  }
}

SmbListerPool::~SmbListerPool() = default;

int SmbListerPool::lostError() const {
  std::lock_guard lock(mutex_);
  return lost_;
}

SmbLister* SmbListerPool::Acquire(int& error) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (lost_ != 0) {
      error = lost_;
      return nullptr;
    }
    if (stop_ != nullptr && *stop_) {
      error = ECANCELED;
      return nullptr;
    }
    if (!idle_.empty()) {
      SmbLister* l = idle_.back();
      idle_.pop_back();
      return l;
    }
    if (start_ && static_cast<int>(all_.size()) + starting_ < most_) {
      ++starting_;
      lock.unlock();
      std::unique_ptr<SmbLister> started = start_();
      lock.lock();
      --starting_;
      if (!started) {
        most_ = std::max(1, static_cast<int>(all_.size()) + starting_);  // no more helpers to be had
        if (all_.empty() && starting_ == 0) {
          error = ECHILD;
          return nullptr;
        }
        continue;
      }
      SmbLister* l = started.get();
      all_.push_back(std::move(started));
      return l;
    }
    freed_.wait_for(lock, kStopCheck);
  }
}

void SmbListerPool::Release(SmbLister* lister) {
  {
    std::lock_guard lock(mutex_);
    if (lost_ == 0 && IsHostLostError(lister->lostError())) lost_ = lister->lostError();
    idle_.push_back(lister);
  }
  freed_.notify_all();
}

FsResult<std::unique_ptr<DirectoryListing>> SmbListerPool::List(const std::string& folder) {
  int error = 0;
  SmbLister* l = Acquire(error);
  if (l == nullptr) return {nullptr, error};
  auto r = l->List(folder);
  Release(l);
  return r;
}

FsResult<FileStatus> SmbListerPool::Status(const std::string& path) {
  int error = 0;
  SmbLister* l = Acquire(error);
  if (l == nullptr) return {{}, error};
  auto r = l->Status(path);
  Release(l);
  return r;
}

}  // namespace lan
