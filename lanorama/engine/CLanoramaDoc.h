#pragma once
// The search program's document: the result store, the schemes, and the one search that may
// run at a time.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "common/clock/Clock.h"
#include "common/net/NetworkBrowser.h"
#include "lanorama/engine/ResultStore.h"
#include "lanorama/engine/Scheme.h"
#include "lanorama/engine/SearchObserver.h"

namespace lan::lanorama {

enum class SearchEnd { None, Completed, NoComputers, ListingFailed };

class CLanoramaDoc {
 public:
  CLanoramaDoc(NetworkBrowser& network, SearchObserver& observer,
               Clock& clock = SystemClock::Instance());
  // Closing during a search stops the walks at their next entry and waits for every thread.
  ~CLanoramaDoc();

  ResultStore& store() { return store_; }
  const SchemeTable& schemes() const { return schemes_; }
  const ActiveScheme& scheme() const { return scheme_; }

  // Makes the scheme in that slot the scheme in force (between searches).
  bool SelectScheme(int slot);
  // The view's column rebuild: the column set of the scheme in force, and its default order.
  std::vector<int> RebuildColumns();
  // A header click on the column at `position` of the current set.
  bool SortByColumn(int position);
  // Sorts by the column at `position` of the current set, ascending or descending as asked,
  // whatever the order was (a choice made by name, not a click).
  bool SortColumn(int position, bool descending);

  // Starts a search unless one runs; returns whether it started.
  bool StartSearch();
  bool searching() const { return searching_.load(); }
  // Waits until the running search (if any) has ended.
  void WaitForSearch();

  // Progress of the running search.
  int hostCount() const { return hostCount_.load(); }
  int remainingHosts() const { return remainingHosts_.load(); }
  int64_t secondsSinceStart() const;
  // How the last search ended.
  SearchEnd lastEnd() const { return lastEnd_.load(); }

 private:
  void SearchCoordinator();

  NetworkBrowser& network_;
  SearchObserver& observer_;
  Clock& clock_;
  ResultStore store_;
  SchemeTable schemes_;
  ActiveScheme scheme_;
  std::vector<int> columnSet_;

  std::atomic<bool> searching_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int> hostCount_{0};
  std::atomic<int> remainingHosts_{0};
  std::atomic<int64_t> startMs_{0};
  std::atomic<SearchEnd> lastEnd_{SearchEnd::None};
  std::mutex threadMutex_;
  std::thread coordinator_;
};

}  // namespace lan::lanorama
