#pragma once
// Lists the folders of one share ahead of its walk, several at once, where the file system can
// serve several listings at a time (FileSystem::ListingsAtOnce). On a LAN a listing costs a few
// round trips; fetched one after another, a share of thousands of folders waits for each in
// turn. The walk still takes the listings in its own order, depth first, and decides what to
// enter exactly as before: helpers only fetch, in that same order, as far ahead as they can. A
// listing the walk asks for that no helper has fetched it fetches itself.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/fs/FileSystem.h"

namespace lan::lanorama {

// One folder's listing, read whole.
struct FolderListing {
  int error = 0;      // it could not be opened
  std::vector<DirEntry> entries;
  int readError = 0;  // it broke off after these entries
  std::exception_ptr thrown;  // what fetching it threw, handed on to the walk
};

class FolderPrefetch {
 public:
  using Identity = std::pair<uint64_t, uint64_t>;  // device, inode

  // Starts files.ListingsAtOnce() helpers on the share `root` (whose identity, when known, the
  // walk counts as entered). Folders `maxDepth` deep are not fetched, as the walk enters none.
  FolderPrefetch(FileSystem& files, const std::string& root, std::optional<Identity> rootIdentity,
                 const std::atomic<bool>& stop, int maxDepth);
  ~FolderPrefetch();  // ends the helpers, waiting for the listings they have in hand

  // `folder`'s listing, fetched by a helper or here. On stop, ECANCELED as soon as it is seen.
  FolderListing Take(const std::string& folder);

  // A listing read whole (up to a stop), as the walk reads one.
  static FolderListing Fetch(FileSystem& files, const std::string& folder, const std::atomic<bool>& stop);
  // What a listing holds (names, kinds, sizes, times, in order): a folder that lists as one
  // above it is that folder again.
  static uint64_t Signature(const std::vector<DirEntry>& entries);

 private:
  using Key = std::vector<uint32_t>;  // the folder's place in a depth-first walk
  // Signatures of the folders on the way down to a folder.
  struct Above {
    uint64_t signature;
    std::shared_ptr<const Above> parent;
  };
  struct Task {
    Key key;
    int depth = 0;
    std::shared_ptr<const Above> above;
  };
  struct Ready {
    Key key;
    FolderListing listing;
  };

  void Helper();
  // Queues the folders below a fetched one that the walk may enter. Under the lock.
  void Expand(const std::string& folder, const Task& task, const FolderListing& listing);
  FolderListing Fetched(const std::string& folder);

  FileSystem& files_;
  const std::atomic<bool>& stop_;
  const int maxDepth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Task> waiting_;         // known folders not fetched yet
  std::set<std::pair<Key, std::string>> queue_;  // the same, in walk order
  std::set<std::string> inFlight_;
  std::map<std::string, Ready> ready_;
  std::set<std::pair<Key, std::string>> readyByKey_;
  std::set<Identity> seen_;
  Key lastTaken_;
  bool ending_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace lan::lanorama
