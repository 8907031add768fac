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

}  // namespace

CLanoramaDoc::CLanoramaDoc(NetworkBrowser& network, SearchObserver& observer, Clock& clock)
    : network_(network), observer_(observer), clock_(clock), schemes_(BuildDefaultSchemes()) {
  SelectScheme(0);
}

CLanoramaDoc::~CLanoramaDoc() {
  stop_ = true;
  WaitForSearch();
}

bool CLanoramaDoc::SelectScheme(int slot) {
  if (slot < 0 || slot >= kSchemeSlots || !schemes_[slot] || searching_) return false;
  scheme_ = ActiveScheme(*schemes_[slot], slot);
  return true;
}

std::vector<int> CLanoramaDoc::RebuildColumns() {
  columnSet_ = ColumnSetFor(scheme_.scheme().listKind);
  const int position = scheme_.scheme().defaultSortColumn;
  if (position >= 0 && position < static_cast<int>(columnSet_.size())) {
    if (auto order = OrderForColumn(columnSet_[position])) store_.SetOrder(*order);
  }
  return columnSet_;
}

bool CLanoramaDoc::SortByColumn(int position) {
  if (position < 0 || position >= static_cast<int>(columnSet_.size())) return false;
  return store_.SortByColumn(columnSet_[position]);
}

bool CLanoramaDoc::SortColumn(int position, bool descending) {
  if (position < 0 || position >= static_cast<int>(columnSet_.size())) return false;
  std::optional<Order> order = OrderForColumn(columnSet_[position]);
  if (!order) return false;
  store_.SortBy(*order, descending ? -1 : 1);
  return true;
}

int64_t CLanoramaDoc::secondsSinceStart() const {
  return (clock_.MonotonicMs() - startMs_.load()) / 1000;
}

bool CLanoramaDoc::StartSearch() {
  std::lock_guard lock(threadMutex_);
  if (searching_) return false;
  if (coordinator_.joinable()) coordinator_.join();  // the last search's thread has ended
  searching_ = true;
  try {
    coordinator_ = std::thread([this] {
      setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kLowestNice);
      SearchCoordinator();
    });
  } catch (const std::system_error&) {  // no thread to be had: no search, and none running
    searching_ = false;
    return false;
  }
  return true;
}

void CLanoramaDoc::WaitForSearch() {
  std::lock_guard lock(threadMutex_);
  if (coordinator_.joinable()) coordinator_.join();
}

void CLanoramaDoc::SearchCoordinator() {
  searching_ = true;
  lastEnd_ = SearchEnd::None;
  std::list<std::unique_ptr<HostEntry>> hosts;
  std::counting_semaphore<> completion(0);
  bool listed = false;
  try {
    observer_.SetStatusText("Removing files from list. Please, wait...");
    store_.ClearResults();
    observer_.StartRefresh();
    observer_.SetStatusText("Retriving hosts' names. Please, wait...");
    startMs_ = clock_.MonotonicMs();
    hostCount_ = 0;
    remainingHosts_ = 0;

    std::vector<HostInfo> found;
    listed = network_.EnumerateHosts(found, stop_);
    lastEnd_ = !listed ? SearchEnd::ListingFailed
                       : (found.empty() ? SearchEnd::NoComputers : SearchEnd::Completed);
    if (listed && found.empty()) {
      observer_.SetStatusText("No computers found... Sorry. Press F5 to try again.");
    }
    if (listed && !found.empty()) {
      for (HostInfo& h : found) hosts.push_front(std::make_unique<HostEntry>(std::move(h)));
      hostCount_ = static_cast<int>(hosts.size());
      remainingHosts_ = hostCount_.load();
      observer_.SetStatusText("Searching ...");
      const SearchContext context{network_, scheme_, store_.pool(), observer_, remainingHosts_,
                                  completion, stop_};
      auto cursor = hosts.begin();
      size_t merged = 0;
      while (merged < hosts.size()) {
        if (cursor != hosts.end() && !stop_) {
          (*cursor)->StartWorker(context);
          ++cursor;
        }
        observer_.SetStatusText(Format(
            "Searching... %zu files found. Time since start is %lld sec. Remaining %d of %d hosts ",
            store_.resultCount(), static_cast<long long>(secondsSinceStart()),
            remainingHosts_.load(), hostCount_.load()));
        if (!completion.try_acquire_for(kWait)) {
          // Closing: hosts that were never started count as merged.
          if (stop_ && cursor != hosts.end()) {
            for (auto it = cursor; it != hosts.end(); ++it) (*it)->state = HOST_MERGED;
            merged += static_cast<size_t>(std::distance(cursor, hosts.end()));
            cursor = hosts.end();
          }
          continue;
        }
        for (auto& host : hosts) {
          if (!host->started() || host->state != HOST_FINISHED) continue;
          store_.MergeSorted(std::move(host->results));  // one lock per host
          host->results.clear();
          host->state = HOST_MERGED;
          ++merged;
        }
        if (stop_ && cursor != hosts.end()) {
          for (auto it = cursor; it != hosts.end(); ++it) (*it)->state = HOST_MERGED;
          merged += static_cast<size_t>(std::distance(cursor, hosts.end()));
          cursor = hosts.end();
        }
      }
    }
  } catch (...) {
    observer_.ShowError("Critical Error in main search routine 1 ", "");
  }
  try {
    hosts.clear();  // each entry waits for its worker, so nothing runs on freed memory
  } catch (...) {
    observer_.ShowError("Critical Error in main search routine 3 ", "");
  }
  if (listed && hostCount_ > 0) {
    try {
      observer_.SetStatusText(Format("Search complete. %zu files found in %lld sec. Last refresh time is %s",
                                     store_.resultCount(),
                                     static_cast<long long>(secondsSinceStart()),
                                     LocalTimeText(clock_.WallSeconds()).c_str()));
    } catch (...) {
      observer_.ShowError("Critical Error in main search routine 5 ", "");
    }
  }
  searching_ = false;
  try {
    observer_.StopRefresh();
  } catch (...) {
    observer_.ShowError("Critical Error in main search routine 2 ", "");
  }
}

}  // namespace lan::lanorama
