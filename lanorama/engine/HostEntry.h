#pragma once
// One computer during a search: its worker thread, which lists the computer's shares, keeps
// those that fit the scheme and walks them, and the results it collects.

#include <atomic>
#include <cstdint>
#include <semaphore>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "common/net/NetworkBrowser.h"
#include "lanorama/engine/FolderPrefetch.h"
#include "lanorama/engine/FoundFile.h"
#include "lanorama/engine/Scheme.h"
#include "lanorama/engine/SearchObserver.h"
#include "lanorama/engine/SkippedPlace.h"

namespace lan::lanorama {

enum HostState : int { HOST_RUNNING = 0, HOST_FINISHED = 1, HOST_MERGED = 2 };

// What all workers of one search share.
struct SearchContext {
  NetworkBrowser& network;
  const ActiveScheme& scheme;
  RecordPool& pool;
  SearchObserver& observer;
  std::atomic<int>& remainingHosts;
  std::counting_semaphore<>& completion;
  const std::atomic<bool>& stop;  // stopped or closing: walks end at the next entry
  SearchReport* report = nullptr;  // where failed hosts and shares are told, if anywhere
};

class HostEntry {
 public:
  explicit HostEntry(HostInfo info) : info_(std::move(info)) {}
  ~HostEntry();  // waits for the worker

  const HostInfo& info() const { return info_; }
  std::string remoteName() const { return "\\\\" + info_.name; }

  // Starts HostWorker on a thread of its own, below normal priority.
  void StartWorker(const SearchContext& context);
  bool started() const { return worker_.joinable(); }

  std::atomic<int> state{HOST_RUNNING};
  std::vector<FoundFile*> results;  // written by the worker until state is HOST_FINISHED

  // Walks one share, from its UNC name down. False when the host was lost on the way (it
  // stopped answering, or its listing helper died): nothing more is asked of it. A share whose
  // root cannot be listed is told to the context's report.
  bool WalkShare(const SearchContext& context, FileSystem& files, const std::string& share);

  // Walks stay this many folders deep at most: the last guard against a server that makes up
  // folders without end.
  static constexpr int kMaxDepth = 128;

 private:
  // One share's walk: the real folders entered so far, and the listings on the way down.
  struct ShareWalk {
    FileSystem& files;
    std::set<std::pair<uint64_t, uint64_t>> entered;  // device, inode
    std::vector<uint64_t> listingsAbove;               // signatures of the folders on the path
    bool hostLost = false;
    int lostError = 0;     // why the host was lost
    int rootError = 0;     // the share itself could not be listed
    bool cutShort = false;  // the stop ended the walk before its end
    FolderPrefetch* ahead;  // fetches listings ahead of the walk; null where it cannot

    void Lose(int error) {
      if (!hostLost) lostError = error;
      hostLost = true;
    }
  };

  void HostWorker(const SearchContext& context);
  void WalkFolder(const SearchContext& context, ShareWalk& walk, const std::string& folder);
  void Skipped(const SearchContext& context, const std::string& share, std::string reason) const;

  HostInfo info_;
  // Of the worker's last walk: why the host was lost, and whether the stop cut the walk short.
  int lostError_ = 0;
  bool cutShort_ = false;
  std::thread worker_;
};

}  // namespace lan::lanorama
