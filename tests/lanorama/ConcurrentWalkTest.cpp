// A share walk with several folder listings in flight gives exactly what the walk that lists one
// folder after another gives: the same records in the same order, the same failures and
// messages; and a stop ends it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <semaphore>
#include <thread>

#include "common/fs/LocalFileSystem.h"
#include "common/net/FolderNetwork.h"
#include "lanorama/engine/HostEntry.h"
#include "tests/lanorama/RecordingObserver.h"
#include "tests/support/ForwardingFileSystem.h"
#include "tests/support/TempDir.h"

namespace lan::lanorama {
namespace {

using test::TempDir;

// Lists through another file system, as many listings at once as it is told, each one taking a
// little while (as a round trip does), with a hook per listing; can hide the file ids.
class Lister final : public test::ForwardingFileSystem {
 public:
  Lister(FileSystem& inner, int atOnce, bool ids = true) : ForwardingFileSystem(inner), atOnce_(atOnce), ids_(ids) {}
  int ListingsAtOnce() const override { return atOnce_; }

  FsResult<FileStatus> Status(const std::string& path) override {
    FsResult<FileStatus> r = inner_.Status(path);
    if (!ids_) r.value.device = r.value.inode = 0;
    return r;
  }
  FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override {
    const int now = ++inFlight;
    for (int m = most; now > m && !most.compare_exchange_weak(m, now);) {
    }
    ++listings;
    struct Leave {
      std::atomic<int>& n;
      ~Leave() { --n; }
    } leave{inFlight};
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (onList) {
      const int error = onList(folder);
      if (error != 0) return {nullptr, error};
    }
    auto r = inner_.List(folder);
    if (!r.ok()) return r;
    std::vector<DirEntry> entries;
    while (auto e = r.value->Next()) {
      if (!ids_) e->status.device = e->status.inode = 0;
      entries.push_back(std::move(*e));
    }
    return {std::make_unique<Entries>(std::move(entries)), 0};
  }

  std::function<int(const std::string&)> onList;  // an error for the folder, or 0; may throw
  std::atomic<int> inFlight{0}, most{0}, listings{0};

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
  const int atOnce_;
  const bool ids_;
};

struct Walked {
  std::vector<std::string> records;  // path, size and time, in the order the walk made them
  std::vector<std::string> errors;
  bool hostKept = true;
  bool operator==(const Walked&) const = default;
};

void PrintTo(const Walked& w, std::ostream* os) {
  *os << w.records.size() << " records, " << ::testing::PrintToString(w.errors) << (w.hostKept ? "" : ", host lost");
}

class ConcurrentWalkTest : public ::testing::Test {
 protected:
  ConcurrentWalkTest() : schemes(BuildDefaultSchemes()) {}

  Walked Walk(FileSystem& files, const std::atomic<bool>& stop, const std::string& share = "\\\\PC1\\Films") {
    FolderNetwork network(net.path());
    const int slot = *FindSchemeSlot(schemes, "Film");
    ActiveScheme scheme(*schemes[slot], slot);
    RecordPool pool;
    RecordingObserver observer;
    std::atomic<int> remaining{1};
    std::counting_semaphore<> completion(0);
    SearchContext context{network, scheme, pool, observer, remaining, completion, stop};
    HostEntry host(HostInfo{"PC1", ""});
    Walked w;
    w.hostKept = host.WalkShare(context, files, share);
    for (const FoundFile* r : host.results) {
      w.records.push_back(std::string(r->path()) + " " + std::to_string(r->size) + " " + std::to_string(r->modified));
    }
    w.errors = observer.errors;
    return w;
  }

  // The share's files: films and things that are not, in nested folders whose names hold
  // blanks, quotes, %, #, non-ASCII letters; a folder named like a film; "...".
  void MakeTree() {
    const std::string share = net / "PC1/Films";
    const char* odd[] = {"a b", "quote\"d", "100% #1", "Кино", "...", "x.avi"};
    for (int a = 0; a < 6; ++a) {
      for (int b = 0; b < 6; ++b) {
        const std::string folder = share + "/" + odd[a] + "/" + std::to_string(b) + "/deep";
        for (int f = 0; f < 3; ++f) {
          MakeFile(folder + "/film" + std::to_string(f) + ".avi", 150'000'000 + a * 100 + b * 10 + f);
          MakeFile(share + "/" + odd[a] + "/" + std::to_string(b) + "/small" + std::to_string(f) + ".avi", 1000);
          MakeFile(share + "/" + odd[a] + "/" + std::to_string(b) + "/clip" + std::to_string(f) + ".AVI", 200'000'000 + f);
        }
      }
    }
    MakeFile(share + "/root.avi", 150'000'000);
  }

  static void MakeFile(const std::string& path, off_t size) {
    const std::string dir = path.substr(0, path.rfind('/'));
    for (size_t p = dir.find('/', 1); p != std::string::npos; p = dir.find('/', p + 1)) {
      ::mkdir(dir.substr(0, p).c_str(), 0755);
    }
    ::mkdir(dir.c_str(), 0755);
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fclose(f);
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
  }

  FileSystem& Files() {
    if (!network_) network_ = std::make_unique<FolderNetwork>(net.path());
    std::atomic<bool> stop{false};
    listing_ = network_->ListShares(HostInfo{"PC1", ""}, stop);
    return *listing_->files;
  }

  TempDir net;
  SchemeTable schemes;
  std::unique_ptr<FolderNetwork> network_;
  std::optional<ShareListing> listing_;
};

TEST_F(ConcurrentWalkTest, GivesTheSameRecordsInTheSameOrderAsOneListingAtATime) {
  MakeTree();
  const std::string share = net / "PC1/Films";
  // Links: back to the share, to an ancestor, and a second road to a folder.
  ASSERT_EQ(::symlink("..", (share + "/a b/up").c_str()), 0);
  ASSERT_EQ(::symlink("../..", (share + "/Кино/3/top").c_str()), 0);
  ASSERT_EQ(::symlink("Кино/2", (share + "/alias").c_str()), 0);
  ASSERT_EQ(::symlink("../../x.avi/1", (share + "/a b/5/elsewhere").c_str()), 0);
  for (bool ids : {true, false}) {
    SCOPED_TRACE(ids ? "with file ids" : "a server without file ids");
    std::atomic<bool> stop{false};
    Lister one(Files(), 1, ids), four(Files(), 4, ids);
    const Walked expected = Walk(one, stop);
    EXPECT_GT(expected.records.size(), 200u);
    EXPECT_EQ(one.most, 1);
    EXPECT_EQ(Walk(four, stop), expected);
    EXPECT_GT(four.most, 1) << "never more than one listing in flight";
    EXPECT_EQ(four.inFlight, 0) << "a listing still runs after the walk";
  }
}

TEST_F(ConcurrentWalkTest, AFolderThatFailsMidWalkFailsAsInTheWalkOneAtATime) {
  MakeTree();
  struct Case {
    std::string what;
    std::function<int()> fail;  // what listing the failing folder does
  };
  const Case cases[] = {
      {"no access", [] { return EACCES; }},
      {"gone", [] { return ENOENT; }},
      {"input/output error", [] { return EIO; }},
      {"the host stopped answering", [] { return ETIMEDOUT; }},
      {"the helper died", [] { return EPIPE; }},
      {"no memory", []() -> int { throw std::bad_alloc(); }},
  };
  const std::string failing = "\\\\PC1\\Films\\Кино\\2";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> stop{false};
    Lister one(Files(), 1), four(Files(), 4);
    for (Lister* l : {&one, &four}) {
      l->onList = [&](const std::string& folder) { return folder == failing ? c.fail() : 0; };
    }
    const Walked expected = Walk(one, stop);
    EXPECT_EQ(Walk(four, stop), expected);
  }
}

TEST_F(ConcurrentWalkTest, AStopEndsTheWalkWithNoListingLeftRunning) {
  MakeTree();
  for (int stopAt : {1, 5, 40}) {
    SCOPED_TRACE("stop at listing " + std::to_string(stopAt));
    std::atomic<bool> stop{false};
    Lister four(Files(), 4);
    std::atomic<int> seen{0};
    four.onList = [&](const std::string&) {
      if (++seen == stopAt) stop = true;
      return 0;
    };
    Lister one(Files(), 1);
    std::atomic<bool> never{false};
    const Walked all = Walk(one, never);
    const Walked stopped = Walk(four, stop);
    EXPECT_LT(stopped.records.size(), all.records.size());
    for (const std::string& r : stopped.records) {
      EXPECT_NE(std::find(all.records.begin(), all.records.end(), r), all.records.end()) << r;
    }
    EXPECT_EQ(four.inFlight, 0);
    EXPECT_LE(four.listings, stopAt + 4) << "helpers went on listing after the stop";
  }
}

// A listing that waits on a server that does not answer, until the stop (as the listing helper
// does): the stop ends the walk even though the listing was fetched ahead, on another thread.
TEST_F(ConcurrentWalkTest, AStopEndsAWalkWhoseListingsWaitOnAFrozenHost) {
  MakeTree();
  std::atomic<bool> stop{false};
  Lister four(Files(), 4);
  std::atomic<bool> frozen{false};
  four.onList = [&](const std::string& folder) {
    if (folder.find("\\Кино") == std::string::npos) return 0;
    frozen = true;
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ECANCELED;
  };
  std::thread stopper([&] {
    while (!frozen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
  });
  const Walked w = Walk(four, stop);
  stopper.join();
  // Whether the walk itself reached the cancelled listing (and took the host for lost) or saw
  // the stop first depends on how far it had got; either way nothing of the frozen folder came.
  for (const std::string& r : w.records) EXPECT_EQ(r.find("\\Кино\\"), std::string::npos) << r;
  EXPECT_EQ(four.inFlight, 0);
}

}  // namespace
}  // namespace lan::lanorama
