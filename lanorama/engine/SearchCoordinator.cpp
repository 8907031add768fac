// One search: the store is emptied, the computers are listed, one worker is started per pass,
// and every finished host is merged into the sorted index.

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <list>
#include <semaphore>
#include <system_error>

#include "lanorama/engine/CLanoramaDoc.h"
#include "lanorama/engine/Columns.h"
#include "lanorama/engine/HostEntry.h"
#include "lanorama/engine/UserSchemes.h"

namespace lan::lanorama {

namespace {

constexpr int kLowestNice = 19;
constexpr auto kWait = std::chrono::milliseconds(333);

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

std::string LocalTimeText(int64_t wallSeconds) {
  const time_t t = static_cast<time_t>(wallSeconds);
  struct tm local {};
  char buf[64] = "";
  if (localtime_r(&t, &local) != nullptr) std::strftime(buf, sizeof buf, "%A, %H:%M", &local);
  return buf;
}

std::atomic<int> g_leftBehind{0};

}  // namespace

CLanoramaDoc::Shared::Shared(std::shared_ptr<NetworkBrowser> network, SearchObserver& observer, Clock& clock)
    : network(std::move(network)), observer(observer), clock(clock), schemes(BuildDefaultSchemes()) {}

CLanoramaDoc::CLanoramaDoc(NetworkBrowser& network, SearchObserver& observer, Clock& clock)
    : s_(std::make_shared<Shared>(std::shared_ptr<NetworkBrowser>(&network, [](NetworkBrowser*) {}),
                                  observer, clock)),
      boundedClose_(false) {
  SelectScheme(0);
}

CLanoramaDoc::CLanoramaDoc(std::shared_ptr<NetworkBrowser> network, SearchObserver& observer)
    : s_(std::make_shared<Shared>(std::move(network), observer, SystemClock::Instance())),
      boundedClose_(true) {
  SelectScheme(0);
}

CLanoramaDoc::~CLanoramaDoc() {
  s_->stop = true;
  std::lock_guard lock(threadMutex_);
  if (!coordinator_.joinable()) return;
  if (boundedClose_) {
    std::unique_lock run(s_->runMutex);
    if (!s_->ended.wait_for(run, std::chrono::milliseconds(kCloseWaitMs), [this] { return !s_->running; })) {
      // Still caught in a call that ignores the stop: it goes on alone, on what it shares.
      s_->leftBehind = true;
      ++g_leftBehind;
      run.unlock();
      s_->observer.Close();
      coordinator_.detach();
      return;
    }
  }
  coordinator_.join();
}

int CLanoramaDoc::searchesLeftBehind() { return g_leftBehind.load(); }

bool CLanoramaDoc::SelectScheme(int slot) {
  if (slot < 0 || slot >= kSchemeSlots || !s_->schemes[slot] || s_->searching) return false;
  s_->scheme = ActiveScheme(*s_->schemes[slot], slot);
  return true;
}

bool CLanoramaDoc::SetUserSchemes(const std::vector<Scheme>& schemes) {
  if (s_->searching || schemes.size() > static_cast<size_t>(kSchemeSlots - kFirstUserSlot)) return false;
  for (int slot = kFirstUserSlot; slot < kSchemeSlots; ++slot) {
    const size_t i = static_cast<size_t>(slot - kFirstUserSlot);
    s_->schemes[slot] = i < schemes.size() ? std::make_unique<Scheme>(schemes[i]) : nullptr;
  }
  return true;
}

std::vector<int> CLanoramaDoc::RebuildColumns() {
  s_->columnSet = ColumnSetFor(s_->scheme.scheme().listKind);
  const int position = s_->scheme.scheme().defaultSortColumn;
  if (position >= 0 && position < static_cast<int>(s_->columnSet.size())) {
    if (auto order = OrderForColumn(s_->columnSet[position])) s_->store.SetOrder(*order);
  }
  return s_->columnSet;
}

bool CLanoramaDoc::SortByColumn(int position) {
  if (position < 0 || position >= static_cast<int>(s_->columnSet.size())) return false;
  return s_->store.SortByColumn(s_->columnSet[position]);
}

bool CLanoramaDoc::SortColumn(int position, bool descending) {
  if (position < 0 || position >= static_cast<int>(s_->columnSet.size())) return false;
  std::optional<Order> order = OrderForColumn(s_->columnSet[position]);
  if (!order) return false;
  s_->store.SortBy(*order, descending ? -1 : 1);
  return true;
}

bool CLanoramaDoc::StartSearch() {
  std::lock_guard lock(threadMutex_);
  if (s_->searching) return false;
  if (coordinator_.joinable()) coordinator_.join();  // the last search's thread has ended
  s_->searching = true;
  {
    // Under the lock StopSearch takes: a stop meant for the last search never reaches this one.
    std::lock_guard run(s_->runMutex);
    s_->stop = false;
    s_->report.Clear();
    s_->running = true;
  }
  try {
    coordinator_ = std::thread([shared = s_] {
      setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kLowestNice);
      shared->SearchCoordinator();
      std::lock_guard run(shared->runMutex);
      shared->running = false;
      if (shared->leftBehind) --g_leftBehind;
      shared->ended.notify_all();
    });
  } catch (const std::system_error&) {  // no thread to be had: no search, and none running
    std::lock_guard run(s_->runMutex);
    s_->running = false;
    s_->searching = false;
    return false;
  }
  return true;
}

void CLanoramaDoc::WaitForSearch() {
  std::lock_guard lock(threadMutex_);
  if (coordinator_.joinable()) coordinator_.join();
}

bool CLanoramaDoc::StopSearch() {
  // Not under threadMutex_: WaitForSearch holds it while the search runs.
  std::lock_guard run(s_->runMutex);
  if (!s_->running || !s_->searching) return false;
  s_->stop = true;
  return true;
}

void CLanoramaDoc::Shared::SearchCoordinator() {
  searching = true;
  lastEnd = SearchEnd::None;
  std::list<std::unique_ptr<HostEntry>> hosts;
  std::counting_semaphore<> completion(0);
  bool listed = false;
  try {
    observer.SetStatusText("Removing files from list. Please, wait...");
    store.ClearResults();
    observer.StartRefresh();
    observer.SetStatusText("Retriving hosts' names. Please, wait...");
    startMs = clock.MonotonicMs();
    hostCount = 0;
    remainingHosts = 0;

    std::vector<HostInfo> found;
    listed = network->EnumerateHosts(found, stop);
    lastEnd = !listed ? SearchEnd::ListingFailed
                      : (found.empty() ? SearchEnd::NoComputers : SearchEnd::Completed);
    if (listed && found.empty() && !stop) {
      observer.SetStatusText("No computers found... Sorry. Press F5 to try again.");
    }
    if (listed && !found.empty()) {
      for (HostInfo& h : found) hosts.push_front(std::make_unique<HostEntry>(std::move(h)));
      hostCount = static_cast<int>(hosts.size());
      remainingHosts = hostCount.load();
      observer.SetStatusText("Searching ...");
      const SearchContext context{*network, scheme, store.pool(), observer, remainingHosts,
                                  completion, stop, &report};
      auto cursor = hosts.begin();
      size_t merged = 0;
      // Stopped or closing: hosts that were never started count as merged.
      auto passOverTheRest = [&] {
        for (auto it = cursor; it != hosts.end(); ++it) {
          report.Skipped({(*it)->info().name, "", kStoppedBeforeReason});
          (*it)->state = HOST_MERGED;
          --remainingHosts;
          ++merged;
        }
        cursor = hosts.end();
      };
      while (merged < hosts.size()) {
        if (stop) passOverTheRest();
        if (cursor != hosts.end()) {
          report.Started(cursor->get(), (*cursor)->info().name);
          (*cursor)->StartWorker(context);
          ++cursor;
        }
        observer.SetStatusText(Format(
            "Searching... %zu files found. Time since start is %lld sec. Remaining %d of %d hosts ",
            store.resultCount(), static_cast<long long>(SecondsSinceStart()),
            remainingHosts.load(), hostCount.load()));
        if (!completion.try_acquire_for(kWait)) continue;
        for (auto& host : hosts) {
          if (!host->started() || host->state != HOST_FINISHED) continue;
          store.MergeSorted(std::move(host->results));  // one lock per host
          host->results.clear();
          host->state = HOST_MERGED;
          ++merged;
        }
      }
    }
  } catch (...) {
    observer.ShowError("Critical Error in main search routine 1 ", "");
  }
  // Sampled once: a stop that comes later finds nothing left to stop.
  const bool stopped = stop;
  try {
    hosts.clear();  // each entry waits for its worker, so nothing runs on freed memory
  } catch (...) {
    observer.ShowError("Critical Error in main search routine 3 ", "");
  }
  if (stopped) {
    lastEnd = SearchEnd::Stopped;
    try {
      observer.SetStatusText(Format("Search stopped. %zu files found in %lld sec.", store.resultCount(),
                                     static_cast<long long>(SecondsSinceStart())));
    } catch (...) {
      observer.ShowError("Critical Error in main search routine 5 ", "");
    }
  } else if (listed && hostCount > 0) {
    try {
      observer.SetStatusText(Format("Search complete. %zu files found in %lld sec. Last refresh time is %s",
                                     store.resultCount(),
                                     static_cast<long long>(SecondsSinceStart()),
                                     LocalTimeText(clock.WallSeconds()).c_str()));
    } catch (...) {
      observer.ShowError("Critical Error in main search routine 5 ", "");
    }
  }
  searching = false;
  try {
    observer.StopRefresh();
  } catch (...) {
    observer.ShowError("Critical Error in main search routine 2 ", "");
  }
}

}  // namespace lan::lanorama
