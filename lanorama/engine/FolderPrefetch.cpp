#include "lanorama/engine/FolderPrefetch.h"

#include <algorithm>
#include <chrono>

#include "common/net/NetworkBrowser.h"
#include "common/paths/Paths.h"

namespace lan::lanorama {

namespace {
constexpr auto kStopCheck = std::chrono::milliseconds(100);
// Listings fetched but not yet taken, at most: bounds the memory a fast helper can fill.
constexpr size_t kMostReady = 512;
}  // namespace

FolderPrefetch::FolderPrefetch(FileSystem& files, const std::string& root, std::optional<Identity> rootIdentity,
                               const std::atomic<bool>& stop, int maxDepth)
    : files_(files), stop_(stop), maxDepth_(maxDepth) {
  if (rootIdentity) seen_.insert(*rootIdentity);
  if (maxDepth_ > 0) {
    waiting_[root] = Task{};
    queue_.insert({Key{}, root});
  }
  const int count = std::max(1, files.ListingsAtOnce());
  for (int i = 0; i < count; ++i) {
    try {
      helpers_.emplace_back([this] { Helper(); });
    } catch (...) {
      break;  // fewer helpers; the walk fetches what they leave
    }
  }
}

FolderPrefetch::~FolderPrefetch() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

FolderListing FolderPrefetch::Fetch(FileSystem& files, const std::string& folder, const std::atomic<bool>& stop) {
  FolderListing out;
  auto listing = files.List(folder);
  if (!listing.ok()) {
    out.error = listing.error;
    return out;
  }
  while (!stop) {
    std::optional<DirEntry> e = listing.value->Next();
    if (!e) break;
    out.entries.push_back(std::move(*e));
  }
  out.readError = listing.value->Error();
  return out;
}

uint64_t FolderPrefetch::Signature(const std::vector<DirEntry>& entries) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  for (const DirEntry& e : entries) {
    mix(e.name.data(), e.name.size() + 1);  // with the terminating zero, so names stay apart
    const int64_t fields[] = {static_cast<int64_t>(e.kind), e.status.size, e.status.times.lastWrite};
    mix(fields, sizeof fields);
  }
  return h;
}

FolderListing FolderPrefetch::Fetched(const std::string& folder) {
  FolderListing l;
  try {
    l = Fetch(files_, folder, stop_);
  } catch (...) {
    l = FolderListing{};
    l.thrown = std::current_exception();
  }
  return l;
}

void FolderPrefetch::Expand(const std::string& folder, const Task& task, const FolderListing& listing) {
  if (listing.thrown || listing.error != 0) return;
  // A host that is gone is asked nothing more.
  if (IsHostLostError(listing.readError)) {
    ending_ = true;
    return;
  }
  const uint64_t signature = Signature(listing.entries);
  for (const Above* a = task.above.get(); a != nullptr; a = a->parent.get()) {
    if (a->signature == signature) return;  // the walk does not go into this one
  }
  if (task.depth + 1 >= maxDepth_) return;
  auto above = std::make_shared<const Above>(Above{signature, task.above});
  for (size_t i = 0; i < listing.entries.size(); ++i) {
    const DirEntry& e = listing.entries[i];
    if (!(e.kind == EntryKind::Directory || e.status.isDirectory()) || !IsPlainName(e.name)) continue;
    if (e.status.hasIdentity() && !seen_.insert({e.status.device, e.status.inode}).second) continue;
    Task child{task.key, task.depth + 1, above};
    child.key.push_back(static_cast<uint32_t>(i));
    if (child.key < lastTaken_) continue;  // the walk is past it
    const std::string path = folder + "\\" + e.name;
    if (waiting_.count(path) != 0 || inFlight_.count(path) != 0 || ready_.count(path) != 0) continue;
    queue_.insert({child.key, path});
    waiting_.emplace(path, std::move(child));
  }
}

void FolderPrefetch::Helper() {
  std::unique_lock lock(mutex_);
  for (;;) {
    while (!ending_ && !stop_ && (queue_.empty() || ready_.size() >= kMostReady)) changed_.wait_for(lock, kStopCheck);
    if (ending_ || stop_) return;
    const auto first = queue_.begin();
    const std::string folder = first->second;
    queue_.erase(first);
    auto node = waiting_.extract(folder);
    Task task = std::move(node.mapped());
    inFlight_.insert(folder);
    lock.unlock();
    FolderListing listing = Fetched(folder);
    lock.lock();
    inFlight_.erase(folder);
    Expand(folder, task, listing);
    if (task.key < lastTaken_) continue;  // the walk went past it meanwhile
    readyByKey_.insert({task.key, folder});
    ready_[folder] = Ready{task.key, std::move(listing)};
    changed_.notify_all();
  }
}

FolderListing FolderPrefetch::Take(const std::string& folder) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (auto r = ready_.find(folder); r != ready_.end()) {
      FolderListing listing = std::move(r->second.listing);
      lastTaken_ = r->second.key;
      readyByKey_.erase({lastTaken_, folder});
      ready_.erase(r);
      // Listings and folders behind this one in walk order will never be asked for.
      while (!readyByKey_.empty() && readyByKey_.begin()->first < lastTaken_) {
        ready_.erase(readyByKey_.begin()->second);
        readyByKey_.erase(readyByKey_.begin());
      }
      while (!queue_.empty() && queue_.begin()->first < lastTaken_) {
        waiting_.erase(queue_.begin()->second);
        queue_.erase(queue_.begin());
      }
      changed_.notify_all();
      lock.unlock();
      if (listing.thrown) std::rethrow_exception(listing.thrown);
      return listing;
    }
    if (stop_) {
      FolderListing cancelled;
      cancelled.error = ECANCELED;
      return cancelled;
    }
    if (inFlight_.count(folder) != 0) {
      changed_.wait_for(lock, kStopCheck);
      continue;
    }
    // Nobody has it in hand: fetched here, and what lies below it queued for the helpers.
    std::optional<Task> task;
    if (auto w = waiting_.find(folder); w != waiting_.end()) {
      task = std::move(w->second);
      queue_.erase({task->key, folder});
      waiting_.erase(w);
      lastTaken_ = task->key;
    }
    inFlight_.insert(folder);
    lock.unlock();
    FolderListing listing = Fetched(folder);
    lock.lock();
    inFlight_.erase(folder);
    if (task) Expand(folder, *task, listing);
    changed_.notify_all();
    lock.unlock();
    if (listing.thrown) std::rethrow_exception(listing.thrown);
    return listing;
  }
}

}  // namespace lan::lanorama
