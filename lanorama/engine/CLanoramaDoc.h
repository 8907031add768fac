#pragma once
// The search program's document: the result store, the schemes, and the one search that may
// run at a time.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "common/clock/Clock.h"
#include "common/net/NetworkBrowser.h"
#include "lanorama/engine/ObserverGate.h"
#include "lanorama/engine/ResultStore.h"
#include "lanorama/engine/Scheme.h"
#include "lanorama/engine/SearchObserver.h"
#include "lanorama/engine/SkippedPlace.h"

namespace lan::lanorama {

enum class SearchEnd { None, Completed, NoComputers, ListingFailed, Stopped };

class CLanoramaDoc {
 public:
  // The network outlives the document: closing during a search waits for every thread.
  CLanoramaDoc(NetworkBrowser& network, SearchObserver& observer,
               Clock& clock = SystemClock::Instance());
  // The document shares the network with its searches: closing during a search waits at most
  // kCloseWaitMs. A search still caught in a call that ignores the stop after that (a blocked
  // listing, a name lookup) is left to end by itself: it keeps the network and its results
  // alive, and never calls the observer again once the document is gone.
  CLanoramaDoc(std::shared_ptr<NetworkBrowser> network, SearchObserver& observer);
  // Closing during a search stops the walks at their next entry (listing helpers are ended at
  // once) and waits for the search's threads as said above.
  ~CLanoramaDoc();

  static constexpr int kCloseWaitMs = 1000;
  // Searches left behind at their document's end that still run, in the whole program. A
  // program that ends with some should leave at once (_exit) rather than tear down what they
  // may still use.
  static int searchesLeftBehind();

  ResultStore& store() { return s_->store; }
  const SchemeTable& schemes() const { return s_->schemes; }
  const ActiveScheme& scheme() const { return s_->scheme; }

  // Makes the scheme in that slot the scheme in force (between searches).
  bool SelectScheme(int slot);
  // Puts the user's schemes into the free slots 7 to 15 in order and empties the rest; the
  // scheme in force stays as it was until the next SelectScheme. False, the table unchanged,
  // while a search runs or when there are more than the free slots hold.
  bool SetUserSchemes(const std::vector<Scheme>& schemes);
  // The view's column rebuild: the column set of the scheme in force, and its default order.
  std::vector<int> RebuildColumns();
  // A header click on the column at `position` of the current set.
  bool SortByColumn(int position);
  // Sorts by the column at `position` of the current set, ascending or descending as asked,
  // whatever the order was (a choice made by name, not a click).
  bool SortColumn(int position, bool descending);

  // Starts a search unless one runs; returns whether it started.
  bool StartSearch();
  bool searching() const { return s_->searching.load(); }
  // Waits until the running search (if any) has ended.
  void WaitForSearch();
  // Asks the running search to end: walks end at their next entry, listing helpers are cut
  // off, hosts not started yet are not started. What was found so far stays; the status says
  // "Search stopped. ..." and lastEnd() is Stopped. Returns whether a search ran. Any thread.
  bool StopSearch();

  // Of the running search, or the last one (emptied when a search starts); any thread. Hosts
  // and shares that failed and why, in the order they failed.
  std::vector<SkippedPlace> skippedPlaces() const { return s_->report.skipped(); }
  // Hosts started and not finished yet, in the order they were started.
  std::vector<std::string> runningHosts() const { return s_->report.running(); }

  // Progress of the running search.
  int hostCount() const { return s_->hostCount.load(); }
  int remainingHosts() const { return s_->remainingHosts.load(); }
  int64_t secondsSinceStart() const { return s_->SecondsSinceStart(); }
  // How the last search ended.
  SearchEnd lastEnd() const { return s_->lastEnd.load(); }

 private:
  // What the search's threads use, shared with them so that a search left behind never uses
  // freed memory.
  struct Shared {
    Shared(std::shared_ptr<NetworkBrowser> network, SearchObserver& observer, Clock& clock);
    int64_t SecondsSinceStart() const { return (clock.MonotonicMs() - startMs.load()) / 1000; }
    void SearchCoordinator();

    std::shared_ptr<NetworkBrowser> network;
    ObserverGate observer;
    Clock& clock;
    ResultStore store;
    SchemeTable schemes;
    ActiveScheme scheme;
    std::vector<int> columnSet;

    std::atomic<bool> searching{false};
    std::atomic<bool> stop{false};
    std::atomic<int> hostCount{0};
    std::atomic<int> remainingHosts{0};
    std::atomic<int64_t> startMs{0};
    std::atomic<SearchEnd> lastEnd{SearchEnd::None};
    SearchReport report;

    // Whether the coordinator thread still runs, and whether nobody waits for it any more.
    std::mutex runMutex;
    std::condition_variable ended;
    bool running = false;
    bool leftBehind = false;
  };

  std::shared_ptr<Shared> s_;
  bool boundedClose_;
  std::mutex threadMutex_;
  std::thread coordinator_;
};

}  // namespace lan::lanorama
