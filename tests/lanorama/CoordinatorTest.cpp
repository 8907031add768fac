#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <mutex>
#include <thread>

#include "common/clock/FakeClock.h"
#include "common/fs/FaultyFileSystem.h"
#include "common/fs/LocalFileSystem.h"
#include "common/net/FolderNetwork.h"
#include "lanorama/engine/CLanoramaDoc.h"
#include "lanorama/engine/Columns.h"
#include "tests/support/ForwardingFileSystem.h"
#include "tests/lanorama/RecordingObserver.h"
#include "tests/support/HangingNetwork.h"
#include "tests/support/TempDir.h"

namespace lan::lanorama {
namespace {

using test::TempDir;

// Counts the calls that reach it.
class CountingObserver final : public SearchObserver {
 public:
  void SetStatusText(const std::string&) override { ++calls; }
  void StartRefresh() override { ++calls; }
  void StopRefresh() override { ++calls; }
  void ShowError(const std::string&, const std::string&) override { ++calls; }
  std::atomic<int> calls{0};
};

// A FolderNetwork in which some hosts let nobody in.
class PartlyClosedNetwork final : public NetworkBrowser {
 public:
  PartlyClosedNetwork(FolderNetwork& inner, std::string closed) : inner_(inner), closed_(std::move(closed)) {}
  bool EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) override {
    return inner_.EnumerateHosts(hosts, stop);
  }
  std::optional<ShareListing> ListShares(const HostInfo& host, const std::atomic<bool>& stop) override {
    if (host.name == closed_) return std::nullopt;
    return inner_.ListShares(host, stop);
  }

 private:
  FolderNetwork& inner_;
  std::string closed_;
};

void MakeFile(const std::string& path, off_t size) {
  test::WriteLocalFile(path, "");
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

class CoordinatorTest : public ::testing::Test {
 protected:
  void Host(const std::string& host, const std::string& share, int films, const std::string& comment = "") {
    LocalFileSystem::Instance().CreateFolder(root / host);
    LocalFileSystem::Instance().CreateFolder(root / host + "/" + share);
    if (!comment.empty()) test::WriteLocalFile(root / host + "/" + share + ".comment", comment + "\n");
    for (int i = 0; i < films; ++i) MakeFile(root / host + "/" + share + "/f" + std::to_string(i) + ".avi", 150'000'000);
    MakeFile(root / host + "/" + share + "/small.avi", 10);
  }

  std::vector<std::string> Search(NetworkBrowser& network, const std::string& scheme) {
    CLanoramaDoc doc(network, observer, clock);
    doc.SelectScheme(*FindSchemeSlot(doc.schemes(), scheme));
    const auto columns = doc.RebuildColumns();
    EXPECT_TRUE(doc.StartSearch());
    doc.WaitForSearch();
    EXPECT_FALSE(doc.searching());
    std::vector<std::string> rows;
    doc.store().Read([&](const std::vector<FoundFile*>& index) {
      for (const FoundFile* r : index) {
        std::string row;
        for (int c : columns) row += CellText(*r, c) + "|";
        rows.push_back(row);
      }
    });
    return rows;
  }

  TempDir root;
  RecordingObserver observer;
  // Stands still: the texts say "0 sec" however slowly the machine runs (a loaded CI machine,
  // ThreadSanitizer).
  FakeClock clock;
};

TEST_F(CoordinatorTest, ManyHostsMergeIntoOneSortedList) {
  Host("PC1", "Films", 3);
  Host("PC2", "Video", 2);
  Host("PC3", "Install", 4);  // not a film share
  FolderNetwork network(root.path());
  auto rows = Search(network, "Film");
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "f0|Films|150000000|\\\\PC1\\Films\\f0.avi|", "f0|Video|150000000|\\\\PC2\\Video\\f0.avi|",
                      "f1|Films|150000000|\\\\PC1\\Films\\f1.avi|", "f1|Video|150000000|\\\\PC2\\Video\\f1.avi|",
                      "f2|Films|150000000|\\\\PC1\\Films\\f2.avi|"}));
  ASSERT_GE(observer.statuses.size(), 5u);
  EXPECT_EQ(observer.statuses[0], "Removing files from list. Please, wait...");
  EXPECT_EQ(observer.statuses[1], "Retriving hosts' names. Please, wait...");
  EXPECT_EQ(observer.statuses[2], "Searching ...");
  // The first host may already have finished when the first progress text is shown.
  EXPECT_TRUE(observer.statuses[3] == "Searching... 0 files found. Time since start is 0 sec. Remaining 3 of 3 hosts " ||
              observer.statuses[3] == "Searching... 0 files found. Time since start is 0 sec. Remaining 2 of 3 hosts ")
      << observer.statuses[3];
  EXPECT_EQ(observer.statuses.back().rfind("Search complete. 5 files found in 0 sec. Last refresh time is ", 0), 0u)
      << observer.statuses.back();
  EXPECT_EQ(observer.refreshes, 1);
  EXPECT_EQ(observer.stops, 1);
  EXPECT_TRUE(observer.errors.empty());
}

TEST_F(CoordinatorTest, OneHostSharesWithComments) {
  Host("PC1", "Library", 0, "Books and docs");
  Host("PC1", "Docs", 0);
  Host("PC1", "Films", 0);
  FolderNetwork network(root.path());
  EXPECT_EQ(Search(network, "Book Sharing"),
            (std::vector<std::string>{"Docs|PC1||", "Library|PC1|Books and docs|"}));
  EXPECT_EQ(Search(network, "All Sharing").size(), 3u);
}

TEST_F(CoordinatorTest, NoComputers) {
  FolderNetwork network(root.path());
  EXPECT_TRUE(Search(network, "Film").empty());
  EXPECT_EQ(observer.statuses.back(), "No computers found... Sorry. Press F5 to try again.");
  EXPECT_EQ(observer.stops, 1);
}

TEST_F(CoordinatorTest, AHostThatLetsNobodyInContributesNothingSilently) {
  Host("PC1", "Films", 2);
  Host("PC2", "Films", 2);
  FolderNetwork folders(root.path());
  PartlyClosedNetwork network(folders, "PC2");
  EXPECT_EQ(Search(network, "Film").size(), 2u);
  EXPECT_TRUE(observer.errors.empty());
  EXPECT_EQ(observer.statuses.back().rfind("Search complete. 2 files found", 0), 0u);
}

// A FolderNetwork whose share listings take a while and ignore the stop, as a slow server's do;
// it counts the calls under way.
class SlowSharesNetwork final : public NetworkBrowser {
 public:
  explicit SlowSharesNetwork(FolderNetwork& inner) : inner_(inner) {}
  bool EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) override {
    return inner_.EnumerateHosts(hosts, stop);
  }
  std::optional<ShareListing> ListShares(const HostInfo& host, const std::atomic<bool>& stop) override {
    ++inside;
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::optional<ShareListing> listing = inner_.ListShares(host, stop);
    --inside;
    return listing;
  }
  std::atomic<int> inside{0}, calls{0};

 private:
  FolderNetwork& inner_;
};

TEST_F(CoordinatorTest, ClosingDuringASearchWaitsForEveryThread) {
  for (int h = 0; h < 20; ++h) Host("PC" + std::to_string(h), "Films", 20);
  FolderNetwork folders(root.path());
  SlowSharesNetwork network(folders);
  {
    CLanoramaDoc doc(network, observer);
    doc.SelectScheme(1);
    doc.RebuildColumns();
    EXPECT_TRUE(doc.StartSearch());
    EXPECT_FALSE(doc.StartSearch()) << "one search at a time";
    EXPECT_TRUE(doc.searching());
    for (int i = 0; i < 3000 && network.inside == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(network.inside, 0) << "no host worker started";
  }  // destroyed while a worker waits on its host: no thread may outlive it
  EXPECT_EQ(network.inside, 0) << "a host worker outlived the document";
  EXPECT_LT(network.calls, 20) << "the search went on to every host";
}

// Closing while the search hangs in a call that ignores the stop: the document's end returns
// while the hang is still in place, and the search it leaves behind ends by itself once the call
// returns, without a word to the observer it was given.
TEST_F(CoordinatorTest, ClosingDuringACallThatHangsReturnsWhileItStillHangs) {
  using test::HangingNetwork;
  Host("PC1", "Films", 3);
  Host("PC2", "Films", 3);
  const std::pair<HangingNetwork::HangIn, const char*> cases[] = {
      {HangingNetwork::HangIn::HostListing, "host listing"},
      {HangingNetwork::HangIn::ShareListing, "share listing"},
      {HangingNetwork::HangIn::FolderListing, "folder listing"},
  };
  for (const auto& [where, name] : cases) {
    SCOPED_TRACE(name);
    auto network = std::make_shared<HangingNetwork>(root.path(), where);
    CountingObserver counted;
    auto doc = std::make_unique<CLanoramaDoc>(network, counted);
    doc->SelectScheme(1);
    doc->RebuildColumns();
    ASSERT_TRUE(doc->StartSearch());
    for (int i = 0; i < 3000 && !network->hanging(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(network->hanging());

    // A generous watchdog, only so that a close that waits for the hang fails instead of hanging.
    std::atomic<bool> closed{false}, hungWhenClosed{false};
    std::thread closer([&] {
      doc.reset();
      hungWhenClosed = network->hanging();
      closed = true;
    });
    for (int i = 0; i < 600 && !closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(closed) << "closing waited for a call that ignores the stop";
    const int callsAtClose = counted.calls;
    network->Release();
    closer.join();
    EXPECT_TRUE(hungWhenClosed) << "closing returned only because the hang ended";

    for (int i = 0; i < 600 && CLanoramaDoc::searchesLeftBehind() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(CLanoramaDoc::searchesLeftBehind(), 0) << "the search left behind never ended";
    EXPECT_EQ(counted.calls, callsAtClose) << "the search left behind still called the closed window";
  }
}

// ---- The share walk under hostile trees and hosts -------------------------------------------

namespace walk {

// A server that gives no file ids: every status and listing entry without device and inode.
class NoIdentityFiles final : public test::ForwardingFileSystem {
 public:
  using test::ForwardingFileSystem::ForwardingFileSystem;
  FsResult<FileStatus> Status(const std::string& p) override {
    FsResult<FileStatus> r = inner_.Status(p);
    r.value.device = r.value.inode = 0;
    return r;
  }
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override {
    auto r = inner_.List(folder);
    if (!r.ok()) return r;
    std::vector<DirEntry> entries;
    while (auto e = r.value->Next()) {
      e->status.device = e->status.inode = 0;
      entries.push_back(std::move(*e));
    }
    return {std::make_unique<Entries>(std::move(entries)), 0};
  }

 private:
  class Entries final : public DirectoryListing {
   public:
    explicit Entries(std::vector<DirEntry> e) : e_(std::move(e)) {}
    std::optional<DirEntry> Next() override {
      if (i_ >= e_.size()) return std::nullopt;
      return e_[i_++];
    }
    int Error() const override { return 0; }

   private:
    std::vector<DirEntry> e_;
    size_t i_ = 0;
  };
};

// A FolderNetwork whose shares are walked through a wrapper of the test's choice.
class WrappedNetwork final : public NetworkBrowser {
 public:
  using Wrap = std::function<FileSystem*(const HostInfo&, FileSystem&)>;
  WrappedNetwork(FolderNetwork& inner, Wrap wrap) : inner_(inner), wrap_(std::move(wrap)) {}
  bool EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) override {
    return inner_.EnumerateHosts(hosts, stop);
  }
  std::optional<ShareListing> ListShares(const HostInfo& host, const std::atomic<bool>& stop) override {
    std::optional<ShareListing> l = inner_.ListShares(host, stop);
    if (l) l->files = wrap_(host, *l->files);
    return l;
  }

 private:
  FolderNetwork& inner_;
  Wrap wrap_;
};

}  // namespace walk

// A search that must end by itself; one that does not is stopped after a minute and fails.
std::vector<std::string> SearchThatEnds(NetworkBrowser& network, const std::string& scheme, RecordingObserver& observer) {
  CLanoramaDoc doc(network, observer);
  doc.SelectScheme(*FindSchemeSlot(doc.schemes(), scheme));
  const auto columns = doc.RebuildColumns();
  EXPECT_TRUE(doc.StartSearch());
  for (int i = 0; i < 600 && doc.searching(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(doc.searching()) << "the walk never ended";
  if (doc.searching()) return {};  // the document's end stops it
  std::vector<std::string> rows;
  doc.store().Read([&](const std::vector<FoundFile*>& index) {
    for (const FoundFile* r : index) rows.push_back(CellText(*r, COL_FULL_NAME));
  });
  return rows;
}

TEST_F(CoordinatorTest, LinksBackUpTheTreeEnterEachRealFolderOnce) {
  struct Case {
    std::string what;
    std::vector<std::string> films;                               // under the share
    std::vector<std::pair<std::string, std::string>> links;       // link, target
    size_t rows;            // with file ids: each real film once
    size_t rowsWithoutIds;  // without: loops are cut, a second road to a folder is not
  };
  const Case cases[] = {
      {"two links to the share root", {"Kino/a.avi"}, {{"Kino/up1", ".."}, {"Kino/up2", ".."}}, 1, 1},
      {"links to every ancestor of a deep folder", {"a/b/c/a.avi", "a/b/b.avi"},
       {{"a/b/c/top", "../../.."}, {"a/b/c/mid", "../.."}, {"a/b/back", ".."}, {"a/b/c/self", "."}}, 2, 2},
      {"two folders that lead into each other", {"x/a.avi", "y/b.avi"}, {{"x/toy", "../y"}, {"y/tox", "../x"}}, 2, 4},
      {"a second name for a folder", {"x/a.avi"}, {{"alias", "x"}}, 1, 2},
  };
  for (const Case& c : cases) {
    for (bool ids : {true, false}) {
      SCOPED_TRACE(c.what + (ids ? "" : ", a server without file ids"));
      TempDir net;
      const std::string share = net / "PC1/Films";
      for (const auto& f : c.films) MakeFile(share + "/" + f, 150'000'000);
      for (const auto& [link, target] : c.links) ASSERT_EQ(::symlink(target.c_str(), (share + "/" + link).c_str()), 0);
      FolderNetwork folders(net.path());
      std::vector<std::unique_ptr<walk::NoIdentityFiles>> wrappers;
      walk::WrappedNetwork network(folders, [&](const HostInfo&, FileSystem& files) -> FileSystem* {
        if (ids) return &files;
        wrappers.push_back(std::make_unique<walk::NoIdentityFiles>(files));
        return wrappers.back().get();
      });
      std::vector<std::string> rows = SearchThatEnds(network, "Film", observer);
      EXPECT_EQ(rows.size(), ids ? c.rows : c.rowsWithoutIds) << ::testing::PrintToString(rows);
      for (const auto& f : c.films) {
        const std::string name = f.substr(f.rfind('/') + 1);
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.ends_with(name); })) << name;
      }
    }
  }
}

TEST_F(CoordinatorTest, AHostLostMidWalkEndsItsWalkAndKeepsWhatItFound) {
  struct Case {
    int error;
    bool hostLost;  // the rest of the host is not asked for; otherwise only that folder is passed over
  };
  const Case cases[] = {{ETIMEDOUT, true}, {EPIPE, true}, {ECONNRESET, true}, {ECANCELED, true},
                        {EACCES, false}, {ENOENT, false}, {EIO, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    TempDir net;
    for (int d = 0; d < 4; ++d) MakeFile(net / "PC1/Films/d" + std::to_string(d) + "/film" + std::to_string(d) + ".avi", 150'000'000);
    MakeFile(net / "PC1/Films/root.avi", 150'000'000);
    MakeFile(net / "PC2/Films/other.avi", 150'000'000);
    // The folders in the order the walk meets them; the second one fails.
    std::vector<std::string> order;
    auto listing = LocalFileSystem::Instance().List(net / "PC1/Films");
    while (auto e = listing.value->Next()) {
      if (e->kind == EntryKind::Directory) order.push_back(e->name);
    }
    ASSERT_EQ(order.size(), 4u);
    FolderNetwork folders(net.path());
    std::vector<std::unique_ptr<FaultyFileSystem>> faulty;
    walk::WrappedNetwork network(folders, [&](const HostInfo& host, FileSystem& files) -> FileSystem* {
      faulty.push_back(std::make_unique<FaultyFileSystem>(files));
      if (host.name == "PC1") faulty.back()->FailListingAfter("\\\\PC1\\Films\\" + order[1], 0, c.error);
      return faulty.back().get();
    });
    std::vector<std::string> rows = SearchThatEnds(network, "Film", observer);
    auto found = [&](const std::string& name) {
      return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.ends_with("\\" + name); });
    };
    EXPECT_TRUE(found("other.avi")) << "the search goes on with the other hosts";
    EXPECT_TRUE(found("film" + order[0].substr(1) + ".avi")) << "what the host gave before stays";
    EXPECT_FALSE(found("film" + order[1].substr(1) + ".avi"));
    for (size_t i = 2; i < order.size(); ++i) {
      EXPECT_EQ(found("film" + order[i].substr(1) + ".avi"), !c.hostLost) << order[i];
    }
  }
}

TEST_F(CoordinatorTest, SharesEndingInDollarAreNeitherListedNorWalked) {
  for (const std::string share : {"Films", "films$", "IPC$", "ADMIN$", "Video$", "$"}) {
    MakeFile(root / "PC1/" + share + "/film.avi", 150'000'000);
  }
  FolderNetwork network(root.path());
  EXPECT_EQ(Search(network, "All Sharing"), std::vector<std::string>{"Films|PC1||"});
  EXPECT_EQ(Search(network, "Film"), std::vector<std::string>{"film|Films|150000000|\\\\PC1\\Films\\film.avi|"});
}

TEST_F(CoordinatorTest, ShareCommentsAreCutAt63CharactersNeverInsideOne) {
  const std::string cyrillic70 = [] {
    std::string s;
    for (int i = 0; i < 70; ++i) s += "Ж";
    return s;
  }();
  struct Case {
    std::string comment, kept;
  };
  const Case cases[] = {
      {cyrillic70, cyrillic70.substr(0, 63 * 2)},
      {std::string(62, 'a') + "ЖЖ", std::string(62, 'a') + "Ж"},
      {std::string(62, 'a') + "日本", std::string(62, 'a') + "日"},
      {std::string(62, 'a') + "😀😀", std::string(62, 'a') + "😀"},
      {std::string(63, 'a'), std::string(63, 'a')},
      {std::string(61, 'a') + "Жx", std::string(61, 'a') + "Жx"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Host("PC1", "s" + std::to_string(10 + i), 0, cases[i].comment);
  }
  FolderNetwork network(root.path());
  const auto rows = Search(network, "All Sharing");
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(rows[i], "s" + std::to_string(10 + i) + "|PC1|" + cases[i].kept + "|") << cases[i].comment;
  }
}

// ---- Stopping a search, and what a search could not search --------------------------------

namespace stopping {

// Every folder listing takes a while, as over a slow link; the stop is seen between listings.
class SlowListings final : public test::ForwardingFileSystem {
 public:
  using test::ForwardingFileSystem::ForwardingFileSystem;
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return inner_.List(folder);
  }
  int ListingsAtOnce() const override { return 4; }
};

// A FolderNetwork whose hosts fail as the test says, and whose folders fail as it says.
class FailingPlacesNetwork final : public NetworkBrowser {
 public:
  FailingPlacesNetwork(FolderNetwork& inner, std::map<std::string, int> hosts, std::map<std::string, int> folders)
      : inner_(inner), hosts_(std::move(hosts)), roots_(std::move(folders)) {}
  bool EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) override {
    return inner_.EnumerateHosts(hosts, stop);
  }
  std::optional<ShareListing> ListShares(const HostInfo& host, const std::atomic<bool>& stop) override {
    int error = 0;
    return ListSharesOrError(host, stop, error);
  }
  std::optional<ShareListing> ListSharesOrError(const HostInfo& host, const std::atomic<bool>& stop,
                                                int& error) override {
    if (auto it = hosts_.find(host.name); it != hosts_.end()) {
      error = it->second;
      return std::nullopt;
    }
    std::optional<ShareListing> l = inner_.ListSharesOrError(host, stop, error);
    if (l) {
      auto files = std::make_shared<Roots>(*l->files, roots_);
      l->owner = files;
      l->files = files.get();
    }
    return l;
  }

 private:
  class Roots final : public test::ForwardingFileSystem {
   public:
    Roots(FileSystem& inner, const std::map<std::string, int>& roots) : ForwardingFileSystem(inner), roots_(roots) {}
    FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override {
      if (auto it = roots_.find(folder); it != roots_.end()) return {nullptr, it->second};
      return inner_.List(folder);
    }

   private:
    const std::map<std::string, int>& roots_;
  };

  FolderNetwork& inner_;
  std::map<std::string, int> hosts_;
  std::map<std::string, int> roots_;
};

std::vector<SkippedPlace> Sorted(std::vector<SkippedPlace> places) {
  std::sort(places.begin(), places.end(), [](const SkippedPlace& a, const SkippedPlace& b) {
    return std::tie(a.host, a.share) < std::tie(b.host, b.share);
  });
  return places;
}

}  // namespace stopping

TEST_F(CoordinatorTest, StopEndsTheSearchSoonAndKeepsWhatWasFound) {
  // PC9 is started first (the list runs in reverse) and finishes at once; the others are slow.
  Host("PC9", "Films", 2);
  for (int h = 1; h <= 5; ++h) {
    for (int d = 0; d < 200; ++d) {
      MakeFile(root / "PC" + std::to_string(h) + "/Films/d" + std::to_string(d) + "/film.avi", 150'000'000);
    }
  }
  FolderNetwork folders(root.path());
  std::vector<std::unique_ptr<stopping::SlowListings>> slow;
  std::mutex slowMutex;
  walk::WrappedNetwork network(folders, [&](const HostInfo& host, FileSystem& files) -> FileSystem* {
    if (host.name == "PC9") return &files;
    std::lock_guard lock(slowMutex);
    slow.push_back(std::make_unique<stopping::SlowListings>(files));
    return slow.back().get();
  });
  CLanoramaDoc doc(network, observer, clock);
  doc.SelectScheme(*FindSchemeSlot(doc.schemes(), "Film"));
  doc.RebuildColumns();
  EXPECT_FALSE(doc.StopSearch()) << "no search runs";
  ASSERT_TRUE(doc.StartSearch());
  // PC9 merged and PC5 some way into its walk.
  for (int i = 0; i < 1000 && doc.store().resultCount() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(doc.store().resultCount(), 2u);
  for (int i = 0; i < 1000 && doc.runningHosts() != std::vector<std::string>{"PC5"}; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(doc.runningHosts(), std::vector<std::string>{"PC5"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(doc.searching());

  const auto asked = std::chrono::steady_clock::now();
  EXPECT_TRUE(doc.StopSearch());
  doc.WaitForSearch();
  const auto took = std::chrono::steady_clock::now() - asked;
  EXPECT_LT(took, std::chrono::seconds(3)) << "the walks did not end at their next entry";

  EXPECT_EQ(doc.lastEnd(), SearchEnd::Stopped);
  EXPECT_TRUE(doc.runningHosts().empty());
  std::vector<std::string> paths;
  doc.store().Read([&](const std::vector<FoundFile*>& index) {
    for (const FoundFile* r : index) paths.push_back(CellText(*r, COL_FULL_NAME));
  });
  auto from = [&](const std::string& host) {
    return std::count_if(paths.begin(), paths.end(), [&](const std::string& p) { return p.starts_with("\\\\" + host + "\\"); });
  };
  EXPECT_EQ(from("PC9"), 2);
  EXPECT_GT(from("PC5"), 0) << "the host cut short keeps what it found";
  EXPECT_LT(from("PC5"), 200);
  EXPECT_EQ(observer.statuses.back(), "Search stopped. " + std::to_string(paths.size()) + " files found in 0 sec.");

  // Every slow host is named once: the one cut short, and those never started.
  const std::string before = "the search was stopped before this host was searched";
  const std::string during = "the search was stopped while this host was searched; results are partial";
  const std::vector<SkippedPlace> skipped = stopping::Sorted(doc.skippedPlaces());
  std::vector<std::string> named;
  for (const SkippedPlace& p : skipped) {
    named.push_back(p.host);
    EXPECT_TRUE(p.share.empty());
    EXPECT_TRUE(p.reason == before || p.reason == during) << p.host << ": " << p.reason;
    if (p.reason == before) EXPECT_EQ(from(p.host), 0) << p.host;
  }
  EXPECT_EQ(named, (std::vector<std::string>{"PC1", "PC2", "PC3", "PC4", "PC5"}));
  EXPECT_EQ(skipped.back().reason, during);

  // The next search starts clean and runs to its end.
  observer.statuses.clear();
  ASSERT_TRUE(doc.StartSearch());
  EXPECT_TRUE(doc.skippedPlaces().empty());
  doc.WaitForSearch();
  EXPECT_EQ(doc.lastEnd(), SearchEnd::Completed);
  EXPECT_EQ(doc.store().resultCount(), 2u + 5 * 200);
  EXPECT_TRUE(doc.skippedPlaces().empty());
  EXPECT_EQ(observer.statuses.back().rfind("Search complete. 1002 files found in 0 sec. Last refresh time is ", 0), 0u)
      << observer.statuses.back();
}

TEST_F(CoordinatorTest, EveryHostAndShareThatFailedIsNamedWithItsReason) {
  for (const char* host : {"GOOD", "SILENT", "REFUSING", "LOCKED", "AWAY", "ODD", "SHARES", "LOST"}) {
    Host(host, "Films", 1);
  }
  Host("SHARES", "Video", 1);
  Host("SHARES", "Movies", 1);
  Host("SHARES", "Install", 0);  // does not fit: never opened, never named
  for (int d = 0; d < 3; ++d) MakeFile(root / "LOST/Films/d" + std::to_string(d) + "/x.avi", 150'000'000);
  FolderNetwork folders(root.path());
  // LOST stops answering in the middle of its walk.
  stopping::FailingPlacesNetwork network(
      folders, {{"SILENT", ETIMEDOUT}, {"REFUSING", ECONNREFUSED}, {"LOCKED", EACCES}, {"AWAY", EHOSTUNREACH}, {"ODD", EIO}},
      {{"\\\\SHARES\\Video", EACCES}, {"\\\\SHARES\\Movies", ENOENT}, {"\\\\LOST\\Films\\d1", ETIMEDOUT}});
  const auto rows = Search(network, "Film");
  EXPECT_EQ(observer.statuses.back().rfind("Search complete. " + std::to_string(rows.size()) + " files found", 0), 0u)
      << "the completion text stays as it was";

  CLanoramaDoc doc(network, observer, clock);
  doc.SelectScheme(*FindSchemeSlot(doc.schemes(), "Film"));
  doc.RebuildColumns();
  ASSERT_TRUE(doc.StartSearch());
  doc.WaitForSearch();
  const std::vector<SkippedPlace> expected = {
      {"AWAY", "", "could not be reached"},
      {"LOCKED", "", "refused access (also as guest)"},
      {"LOST", "", "stopped answering during the search; given up after the time-out; results are partial"},
      {"ODD", "", "its shares could not be listed (Input/output error)"},
      {"REFUSING", "", "refused the connection"},
      {"SHARES", "Movies", "gone from the host"},
      {"SHARES", "Video", "access denied"},
      {"SILENT", "", "did not answer; given up after the time-out"},
  };
  const std::vector<SkippedPlace> skipped = stopping::Sorted(doc.skippedPlaces());
  ASSERT_EQ(skipped.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(skipped[i].host + "|" + skipped[i].share + "|" + skipped[i].reason,
              expected[i].host + "|" + expected[i].share + "|" + expected[i].reason);
  }
  EXPECT_TRUE(doc.runningHosts().empty());

  // The folder network itself says why a host gave nothing.
  int error = 0;
  const std::atomic<bool> stop{false};
  EXPECT_FALSE(folders.ListSharesOrError({"NOSUCHHOST", ""}, stop, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_TRUE(folders.ListSharesOrError({"GOOD", ""}, stop, error));
  EXPECT_EQ(error, 0);
}

}  // namespace
}  // namespace lan::lanorama
