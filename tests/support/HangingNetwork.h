#pragma once
// A network of folders with a call that hangs, deaf to the stop, until the test lets it go: what
// a search meets in a name lookup, a blocked library call or a server that never answers. The
// hang stays in place until Release(), so a test can close a window or a document while it lasts.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "common/net/FolderNetwork.h"
#include "tests/support/ForwardingFileSystem.h"

namespace lan::test {

class HangingNetwork final : public NetworkBrowser {
 public:
  enum class HangIn { HostListing, ShareListing, FolderListing };

  HangingNetwork(const std::string& root, HangIn where) : folders_(root), where_(where) {}
  ~HangingNetwork() override { Release(); }

  // Whether a call hangs right now.
  bool hanging() const { return hanging_; }
  // Lets every hanging call (and every later one) go on.
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

  bool EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) override {
    if (where_ == HangIn::HostListing) Hang();
    return folders_.EnumerateHosts(hosts, stop);
  }
  std::optional<ShareListing> ListShares(const HostInfo& host, const std::atomic<bool>& stop) override {
    if (where_ == HangIn::ShareListing) Hang();
    std::optional<ShareListing> listing = folders_.ListShares(host, stop);
    if (listing && listing->files != nullptr && where_ == HangIn::FolderListing) {
      listing->owner = std::make_shared<HangingFolders>(*listing->files, *this);
      listing->files = listing->owner.get();
    }
    return listing;
  }

 private:
  class HangingFolders final : public ForwardingFileSystem {
   public:
    HangingFolders(FileSystem& inner, HangingNetwork& network) : ForwardingFileSystem(inner), network_(network) {}
    FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override {
      network_.Hang();
      return inner_.List(folder);
    }

   private:
    HangingNetwork& network_;
  };

  void Hang() {
    std::unique_lock lock(mutex_);
    hanging_ = !released_;
    changed_.wait(lock, [this] { return released_; });
    hanging_ = false;
  }

  FolderNetwork folders_;
  const HangIn where_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::atomic<bool> hanging_{false};
};

}  // namespace lan::test
