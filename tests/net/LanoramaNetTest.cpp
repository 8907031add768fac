#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "common/net/SmbLister.h"
#include "common/net/SmbNetwork.h"
#include "lanorama/engine/CLanoramaDoc.h"
#include "lanorama/engine/Columns.h"
#include "tests/support/ForwardingFileSystem.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestNet.h"


namespace lan::test {
namespace {

// Until the process (a child left for its parent to reap) has died.
bool WaitUntilDead(pid_t pid) {
  for (int i = 0; i < 5000; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    if (close != std::string::npos && line.compare(close, 3, ") Z") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class LanoramaNet : public ::testing::Test {
 protected:
  ProgramOutput Search(const std::string& scheme, std::vector<std::string> hosts,
                       std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {LANORAMA_CLI, "--no-discovery", "--scheme", scheme};
    for (const auto& h : hosts) {
      argv.push_back("--host");
      argv.push_back(TestNet::Get().Host(h).address);
    }
    argv.insert(argv.end(), extra.begin(), extra.end());
    return RunProgram(argv);
  }
};

TEST_F(LanoramaNet, FileAndShareSchemesFindExactlyWhatTheHostsHold) {
  REQUIRE_TESTNET();
  const std::vector<std::string> hosts = {"FILMBOX", "MUSICBOX"};
  struct Case {
    std::string scheme;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"Film", {"Solaris\tKino\t734003200\t\\\\127.0.0.2\\films\\Kino\\Solaris.avi"}},
      {"Music", {"hit\tBest\t3000000\t\\\\127.0.0.3\\music\\Best\\hit.mp3"}},
      {"Clip", {"long\tvideo\t50331648\t\\\\127.0.0.3\\video\\long.avi"}},
  };
  for (const Case& c : cases) {
    ProgramOutput r = Search(c.scheme, hosts);
    EXPECT_EQ(r.exitCode, 0) << c.scheme;
    EXPECT_EQ(Lines(r.out), c.rows) << c.scheme;
  }
  ProgramOutput all = Search("All Sharing", hosts);
  EXPECT_EQ(all.exitCode, 0);
  const auto rows = Lines(all.out);
  for (std::string row : {"films\t127.0.0.2\tФильмы и клипы", "music\t127.0.0.3\tMP3", "video\t127.0.0.3\tLong clips",
                          "private\t127.0.0.2\tOnly lanuser", "scratch\t127.0.0.2\tWritable by anyone"}) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
  }
}

// With discovery on, as a user runs it: a range swept for port 445 finds the two test hosts in
// it (and no address around them), and both are searched.
TEST_F(LanoramaNet, ARangeSweptWithDiscoveryOnFindsAndSearchesItsHosts) {
  REQUIRE_TESTNET();
  const std::string film = TestNet::Get().Host("FILMBOX").address, music = TestNet::Get().Host("MUSICBOX").address;
  ASSERT_EQ(film, "127.0.0.2");
  ASSERT_EQ(music, "127.0.0.3");
  ProgramOutput shares = RunProgram({LANORAMA_CLI, "--range", "127.0.0.1-127.0.0.4"});
  EXPECT_EQ(shares.exitCode, 0);
  std::vector<std::string> swept;  // rows of the range's hosts (discovery may find others)
  for (const std::string& row : Lines(shares.out)) {
    if (row.find("\t127.0.0.") != std::string::npos) swept.push_back(row);
  }
  EXPECT_EQ(swept, (std::vector<std::string>{"films\t127.0.0.2\tФильмы и клипы", "music\t127.0.0.3\tMP3",
                                             "private\t127.0.0.2\tOnly lanuser",
                                             "scratch\t127.0.0.2\tWritable by anyone",
                                             "video\t127.0.0.3\tLong clips"}));
  ProgramOutput films = RunProgram({LANORAMA_CLI, "--scheme", "Clip", "--range", "127.0.0.0/29"});
  EXPECT_EQ(films.exitCode, 0);
  const std::vector<std::string> rows = Lines(films.out);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "long\tvideo\t50331648\t\\\\127.0.0.3\\video\\long.avi"), rows.end())
      << films.out;
}

TEST_F(LanoramaNet, AHostThatRefusesGuestsOpensToTheCredentialsFile) {
  REQUIRE_TESTNET();
  TempDir dir;
  const std::string creds = dir / "creds";
  WriteLocalFile(creds, "username = reader\npassword = " + TestNet::Get().Password("BOOKBOX", "reader").value_or("") + "\n");
  ::chmod(creds.c_str(), 0644);
  EXPECT_EQ(Search("All Sharing", {"BOOKBOX"}, {"--credentials", creds}).exitCode, 1)
      << "a credentials file others may read is refused";
  ::chmod(creds.c_str(), 0600);

  EXPECT_EQ(Lines(Search("Book Sharing", {"BOOKBOX"}).out), std::vector<std::string>{}) << "no guests here";
  ProgramOutput books = Search("Book Sharing", {"BOOKBOX"}, {"--credentials", creds});
  EXPECT_EQ(books.exitCode, 0);
  EXPECT_EQ(Lines(books.out), std::vector<std::string>{"Library\t127.0.0.5\tBooks"});
  EXPECT_EQ(Lines(Search("Music", {"BOOKBOX"}, {"--credentials", creds}).out),
            std::vector<std::string>{"песня\tМУЗЫКА\t5000000\t\\\\127.0.0.5\\МУЗЫКА\\песня.mp3"});
}

class NullObserver final : public lanorama::SearchObserver {
 public:
  void SetStatusText(const std::string& text) override {
    std::lock_guard lock(mutex);
    last = text;
  }
  void StartRefresh() override {}
  void StopRefresh() override {}
  void ShowError(const std::string&, const std::string&) override {}
  std::string lastStatus() {
    std::lock_guard lock(mutex);
    return last;
  }

 private:
  std::mutex mutex;
  std::string last;
};

// Stops a host's servers when the search first lists a folder of it.
class StoppingNetwork final : public NetworkBrowser {
 public:
  StoppingNetwork(SmbNetwork& inner, std::string host) : inner_(inner), host_(std::move(host)) {}
  bool EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) override {
    return inner_.EnumerateHosts(hosts, stop);
  }
  std::optional<ShareListing> ListShares(const HostInfo& host, const std::atomic<bool>& stop) override {
    std::optional<ShareListing> l = inner_.ListShares(host, stop);
    if (l && host.address == TestNet::Get().Host(host_).address) {
      files_ = std::make_unique<Files>(*l->files, *this);
      l->files = files_.get();
    }
    return l;
  }
  std::atomic<bool> stopped{false};

 private:
  class Files final : public ForwardingFileSystem {
   public:
    Files(FileSystem& inner, StoppingNetwork& net) : ForwardingFileSystem(inner), net_(net) {}
    FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override {
      if (!net_.stopped.exchange(true)) net_.stopped = TestNet::Get().StopHost(net_.host_);
      return inner_.List(folder);
    }

   private:
    StoppingNetwork& net_;
  };
  SmbNetwork& inner_;
  const std::string host_;
  std::unique_ptr<Files> files_;
};

// MUSICBOX, searched first, stops as its walk begins; FILMBOX, whose worker starts a third of a
// second later, is still searched, and the search ends as complete.
TEST_F(LanoramaNet, AHostStoppedDuringTheSearchDoesNotStopIt) {
  REQUIRE_TESTNET();
  struct Restart {
    ~Restart() { TestNet::Get().StartHost("MUSICBOX"); }
  } restart;
  SmbNetworkOptions options;
  options.hosts = {TestNet::Get().Host("MUSICBOX").address, TestNet::Get().Host("FILMBOX").address};
  options.discovery = false;
  SmbNetwork smb(options);
  StoppingNetwork network(smb, "MUSICBOX");
  NullObserver observer;
  lanorama::CLanoramaDoc doc(network, observer);
  doc.SelectScheme(*lanorama::FindSchemeSlot(doc.schemes(), "Film"));
  doc.RebuildColumns();
  ASSERT_TRUE(doc.StartSearch());
  doc.WaitForSearch();
  ASSERT_TRUE(network.stopped) << "MUSICBOX was not stopped during the search";
  EXPECT_EQ(doc.lastEnd(), lanorama::SearchEnd::Completed);
  EXPECT_EQ(observer.lastStatus().rfind("Search complete. 1 files found", 0), 0u) << observer.lastStatus();
  std::vector<std::string> paths;
  doc.store().Read([&](const std::vector<lanorama::FoundFile*>& index) {
    for (const auto* r : index) paths.push_back(lanorama::CellText(*r, lanorama::COL_FULL_NAME));
  });
  EXPECT_EQ(paths, std::vector<std::string>{"\\\\" + TestNet::Get().Host("FILMBOX").address +
                                            "\\films\\Kino\\Solaris.avi"});
}

// ODDBOX: a share with links back up its tree (Samba follows them), names with control
// characters, a hidden share, a printer share and a long Cyrillic comment.
TEST_F(LanoramaNet, HostileTreesHiddenSharesAndPrintersAreHandled) {
  REQUIRE_TESTNET();
  const std::string a = TestNet::Get().Host("ODDBOX").address;
  ProgramOutput all = Search("All Sharing", {"ODDBOX"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(Lines(all.out), (std::vector<std::string>{
                                "filmprinter\t" + a + "\tA printer",
                                "movies\t" + a + "\tКинотеатр «Октябрь»: фильмы, мультфильмы и сериалы для всей сем",
                            }))
      << "no IPC$, no films$; the comment cut at 63 characters";
  ProgramOutput films = Search("Film", {"ODDBOX"});
  EXPECT_EQ(films.exitCode, 0);
  const std::string share = "\\\\" + a + "\\movies\\";
  EXPECT_EQ(Lines(films.out), (std::vector<std::string>{
                                  "a1\tmore1\t150000000\t" + share + "more1\\a1.avi",
                                  "a2\tmore2\t150000000\t" + share + "more2\\a2.avi",
                                  "a3\tmore3\t150000000\t" + share + "more3\\a3.avi",
                                  "esc␛[2Jclear\todd\t150000000\t" + share + "odd\\esc␛[2Jclear.avi",
                                  "line␊break\todd\t150000000\t" + share + "odd\\line␊break.avi",
                                  "root\tmovies\t100000001\t" + share + "root.avi",
                                  "Solaris2\tKino\t200000000\t" + share + "Kino\\Solaris2.avi",
                                  "tab␉name\todd\t150000000\t" + share + "odd\\tab␉name.avi",
                              }))
      << "each real folder once; hidden and printer shares never walked";
}

TEST_F(LanoramaNet, AListingHelperThatDiesEndsItsHostNotTheProgram) {
  REQUIRE_TESTNET();
  std::unique_ptr<SmbLister> lister = SmbLister::Start(std::nullopt);
  ASSERT_TRUE(lister) << "lanorama-smb-lister beside the test program";
  const TestHost& host = TestNet::Get().Host("FILMBOX");
  ASSERT_TRUE(lister->Shares(host.address).ok());
  ASSERT_GT(lister->pid(), 0);
  const pid_t pid = lister->pid();
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(WaitUntilDead(pid)) << "the killed helper never ended";
  // Writing to the dead helper would raise SIGPIPE in this process; it must be an error.
  for (int i = 0; i < 3; ++i) {
    auto listing = lister->List("\\\\" + host.address + "\\films");
    EXPECT_FALSE(listing.ok());
    EXPECT_TRUE(IsHostLostError(listing.error)) << listing.error;
  }
  EXPECT_EQ(lister->pid(), 0) << "the dead helper is reaped";
}

// Walks through the real listing helper, freezing the host's server at the second folder.
class FreezingNetwork final : public NetworkBrowser {
 public:
  explicit FreezingNetwork(SmbNetwork& inner) : inner_(inner) {}
  bool EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>& stop) override {
    return inner_.EnumerateHosts(hosts, stop);
  }
  std::optional<ShareListing> ListShares(const HostInfo& host, const std::atomic<bool>& stop) override {
    std::optional<ShareListing> l = inner_.ListShares(host, stop);
    if (l && host.address == TestNet::Get().Host("ODDBOX").address) {
      files_ = std::make_unique<Files>(*l->files, *this);
      l->files = files_.get();
    }
    return l;
  }
  std::atomic<int> listings{0};  // of the frozen host, the one that meets the freeze included
  std::atomic<bool> frozen{false};
  std::atomic<bool> waitingOnFrozen{false};  // the listing that met the freeze is under way
  std::atomic<int> frozenListingError{-1};   // how it ended

 private:
  class Files final : public ForwardingFileSystem {
   public:
    Files(FileSystem& inner, FreezingNetwork& net) : ForwardingFileSystem(inner), net_(net) {}
    FsResult<std::unique_ptr<DirectoryListing>> List(const std::string& folder) override {
      const bool freezes = ++net_.listings == 2;
      if (freezes) net_.frozen = TestNet::Get().FreezeHost("ODDBOX");
      if (!freezes) return inner_.List(folder);
      net_.waitingOnFrozen = true;
      FsResult<std::unique_ptr<DirectoryListing>> r = inner_.List(folder);
      net_.frozenListingError = r.error;
      return r;
    }

   private:
    FreezingNetwork& net_;
  };
  SmbNetwork& inner_;
  std::unique_ptr<Files> files_;
};

// Thaws the host whatever the test's outcome.
struct Thaw {
  ~Thaw() { TestNet::Get().ThawHost("ODDBOX"); }
};

TEST_F(LanoramaNet, AHostThatFreezesMidWalkCostsOneTimeOutAndKeepsItsRecords) {
  REQUIRE_TESTNET();
  Thaw thaw;
  SmbNetworkOptions options;
  options.hosts = {TestNet::Get().Host("ODDBOX").address, TestNet::Get().Host("FILMBOX").address};
  options.discovery = false;
  SmbNetwork smb(options);
  FreezingNetwork network(smb);
  NullObserver observer;
  lanorama::CLanoramaDoc doc(network, observer);
  doc.SelectScheme(*lanorama::FindSchemeSlot(doc.schemes(), "Film"));
  doc.RebuildColumns();
  ASSERT_TRUE(doc.StartSearch());
  doc.WaitForSearch();
  EXPECT_TRUE(network.frozen);
  EXPECT_EQ(network.listings, 2) << "after the time-out nothing more is asked of the frozen host";
  std::vector<std::string> paths;
  doc.store().Read([&](const std::vector<lanorama::FoundFile*>& index) {
    for (const auto* r : index) paths.push_back(lanorama::CellText(*r, lanorama::COL_FULL_NAME));
  });
  auto has = [&](const std::string& tail) {
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return p.ends_with(tail); });
  };
  EXPECT_TRUE(has("\\movies\\root.avi")) << "the frozen host's records so far are kept";
  EXPECT_TRUE(has("\\films\\Kino\\Solaris.avi")) << "the other host is searched";
}

TEST_F(LanoramaNet, ClosingDuringASearchEndsItSoonEvenWithAFrozenHost) {
  REQUIRE_TESTNET();
  Thaw thaw;
  SmbNetworkOptions options;
  options.hosts = {TestNet::Get().Host("ODDBOX").address};
  options.discovery = false;
  SmbNetwork smb(options);
  FreezingNetwork network(smb);
  NullObserver observer;
  auto doc = std::make_unique<lanorama::CLanoramaDoc>(network, observer);
  doc->SelectScheme(*lanorama::FindSchemeSlot(doc->schemes(), "Film"));
  doc->RebuildColumns();
  ASSERT_TRUE(doc->StartSearch());
  for (int i = 0; i < 10000 && !network.waitingOnFrozen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(network.frozen);
  ASSERT_TRUE(network.waitingOnFrozen);
  ASSERT_TRUE(doc->searching());
  doc.reset();
  // Cancelled by the close, not given up on after the server's silence (ETIMEDOUT).
  EXPECT_EQ(network.frozenListingError, ECANCELED) << "closing waited for the server's time-out";
}

TEST_F(LanoramaNet, NoComputersExitsWithTwo) {
  REQUIRE_TESTNET();
  EXPECT_EQ(RunProgram({LANORAMA_CLI, "--no-discovery"}).exitCode, 2);
}

// A stop ends the search soon although a host is frozen, keeps what was found, and names the
// host it cut short; Ctrl+C does the same for the console program, which still prints its rows.
TEST_F(LanoramaNet, StopAndCtrlCEndASearchCaughtOnAFrozenHostAndKeepWhatWasFound) {
  REQUIRE_TESTNET();
  Thaw thaw;
  const std::string odd = TestNet::Get().Host("ODDBOX").address, film = TestNet::Get().Host("FILMBOX").address;
  {
    SmbNetworkOptions options;
    options.hosts = {odd, film};
    options.discovery = false;
    SmbNetwork smb(options);
    FreezingNetwork network(smb);
    NullObserver observer;
    lanorama::CLanoramaDoc doc(network, observer);
    doc.SelectScheme(*lanorama::FindSchemeSlot(doc.schemes(), "Film"));
    doc.RebuildColumns();
    ASSERT_TRUE(doc.StartSearch());
    for (int i = 0; i < 10000 && !network.waitingOnFrozen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(network.frozen);
    ASSERT_TRUE(network.waitingOnFrozen);
    // FILMBOX, started a third of a second after ODDBOX, searched to its end.
    for (int i = 0; i < 10000 && (doc.store().resultCount() == 0 || doc.runningHosts().size() > 1); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(doc.runningHosts(), std::vector<std::string>{odd});
    ASSERT_TRUE(doc.StopSearch());
    doc.WaitForSearch();
    EXPECT_EQ(network.frozenListingError, ECANCELED) << "the stop waited for the server's time-out";
    EXPECT_EQ(doc.lastEnd(), lanorama::SearchEnd::Stopped);
    std::vector<std::string> paths;
    doc.store().Read([&](const std::vector<lanorama::FoundFile*>& index) {
      for (const auto* r : index) paths.push_back(lanorama::CellText(*r, lanorama::COL_FULL_NAME));
    });
    EXPECT_NE(std::find(paths.begin(), paths.end(), "\\\\" + film + "\\films\\Kino\\Solaris.avi"), paths.end());
    const std::vector<lanorama::SkippedPlace> skipped = doc.skippedPlaces();
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].host, odd);
    EXPECT_EQ(skipped[0].reason, "the search was stopped while this host was searched; results are partial");
    ASSERT_TRUE(TestNet::Get().ThawHost("ODDBOX"));
  }
  // The program: ODDBOX frozen from the start, Ctrl+C once FILMBOX's film is in.
  ASSERT_TRUE(TestNet::Get().FreezeHost("ODDBOX"));
  const InterruptedRun run = RunProgramInterrupting({LANORAMA_CLI, "--no-discovery", "--scheme", "Film", "--host", odd, "--host", film},
                                        "Searching... 1 files found");
  EXPECT_EQ(run.exitCode, 130) << run.err;
  EXPECT_LT(run.afterInterrupt, std::chrono::seconds(3)) << run.err;
  EXPECT_EQ(Lines(run.out), std::vector<std::string>{"Solaris\tKino\t734003200\t\\\\" + film + "\\films\\Kino\\Solaris.avi"});
  EXPECT_NE(run.err.find("\nSearch stopped. 1 files found in "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\nNot searched: \\\\" + odd + ": the search was stopped before this host was searched\n"),
            std::string::npos)
      << run.err;
}

// Hosts that refuse, and an address where nothing listens, are named with why after the rows.
TEST_F(LanoramaNet, HostsThatCouldNotBeSearchedAreNamedWithTheReason) {
  REQUIRE_TESTNET();
  const std::string book = TestNet::Get().Host("BOOKBOX").address, film = TestNet::Get().Host("FILMBOX").address;
  const std::string nobody = "127.0.0.77";
  ASSERT_FALSE(SmbNetwork::AnswersOn445(nobody, 400)) << "the test wants an address where nothing listens";
  const InterruptedRun run = RunProgramInterrupting(
      {LANORAMA_CLI, "--no-discovery", "--scheme", "Film", "--host", nobody, "--host", book, "--host", film}, "");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out), std::vector<std::string>{"Solaris\tKino\t734003200\t\\\\" + film + "\\films\\Kino\\Solaris.avi"});
  for (const std::string& line : {"Not searched: \\\\" + nobody + ": refused the connection",
                                 "Not searched: \\\\" + book + ": refused access (also as guest)"}) {
    EXPECT_NE(run.err.find("\n" + line + "\n"), std::string::npos) << line << "\n" << run.err;
  }
  EXPECT_NE(run.err.find("\nSearch complete. 1 files found in "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace lan::test
