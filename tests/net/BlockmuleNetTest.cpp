#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "common/clock/Clock.h"
#include "common/fs/ChunkReader.h"
#include "common/fs/LocalFileSystem.h"
#include "common/fs/RoutingFileSystem.h"
#include "common/fs/FaultyFileSystem.h"
#include "common/fs/SmbFileSystem.h"
#include "tests/blockmule/BlockmuleFixture.h"
#include "tests/support/ForwardingFileSystem.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

// The Samba host goes away in the middle of a file and comes back within the reconnect time:
// the copy waits, resumes and ends byte-identical.
TEST(BlockmuleNet, AHostLostMidFileIsWaitedForAndTheCopyCompletes) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  TempDir dir;
  SmbFileSystem smb;
  RoutingFileSystem fs(LocalFileSystem::Instance(), smb);
  MemorySettingsStore store;
  blockmule::CopierSettings settings;
  blockmule::PathHistory sources, dests;
  ASSERT_FALSE(settings.Load(store, sources, dests).has_value());
  settings.reconnectMinutes = 2;
  settings.ApplyBufferSize(1048576);
  RecordingUi ui;
  blockmule::BlockCopier copier(ui, fs, SystemClock::Instance(), store, settings, sources, dests);
  copier.state().sourcePath = "\\\\MUSICBOX\\video\\long.avi";
  copier.state().destPath = dir / "long.avi";

  std::thread restarter;
  bool stopped = false;
  // Called by the worker after each chunk: the share goes while the worker waits here.
  ui.onStaticText = [&](int id, const std::string& text) {
    if (stopped || id != blockmule::TEXT_PERCENT || std::stoi(text) < 20) return;
    stopped = true;
    net.StopHost("MUSICBOX");
    restarter = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      net.StartHost("MUSICBOX");
    });
  };
  EXPECT_EQ(copier.OnCopy(), 1);
  if (restarter.joinable()) restarter.join();
  ASSERT_TRUE(stopped);
  EXPECT_NE(std::find(ui.captions.begin(), ui.captions.end(), "Disconnect. Try reconnect..."), ui.captions.end());
  EXPECT_TRUE(ReadLocalFile(dir / "long.avi") ==
              ReadLocalFile(net.Share("MUSICBOX", "video").localPath + "/long.avi"));
  EXPECT_EQ(ui.messages.back(), "Blockmule: Файл скопирован");
}


namespace stdfs = std::filesystem;

// A block copier on the test network: real Samba through the router, local files for the rest.
struct NetCopier {
  explicit NetCopier(FileSystem& network) : fs(LocalFileSystem::Instance(), network) {
    settings.Load(store, sources, dests);
    settings.reconnectMinutes = 0;
    settings.ApplyBufferSize(65536);
  }
  int Copy(const std::string& source, const std::string& dest, bool directory = false) {
    ui.messages.clear();
    copier.state().sourcePath = source;
    copier.state().destPath = dest;
    copier.state().directoryMode = directory;
    return copier.OnCopy();
  }
  RoutingFileSystem fs;
  MemorySettingsStore store;
  blockmule::CopierSettings settings;
  blockmule::PathHistory sources, dests;
  RecordingUi ui;
  blockmule::BlockCopier copier{ui, fs, SystemClock::Instance(), store, settings, sources, dests};
};

// A folder of the writable scratch share for one test, removed afterwards.
class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : name_("bm-" + name + "-" + std::to_string(::getpid())),
        local_(TestNet::Get().Share("FILMBOX", "scratch").localPath + "/" + name_) {
    stdfs::remove_all(local_);
    stdfs::create_directories(local_);
    // The server's guest writes into it too.
    stdfs::permissions(local_, stdfs::perms::all);
  }
  ~Scratch() { stdfs::remove_all(local_); }
  std::string local(const std::string& rel = "") const { return rel.empty() ? local_ : local_ + "/" + rel; }
  std::string unc(const std::string& rel = "") const {
    return "\\\\FILMBOX\\scratch\\" + name_ + (rel.empty() ? "" : "\\" + rel);
  }
  std::string url(const std::string& rel = "") const {
    return "smb://FILMBOX/scratch/" + name_ + (rel.empty() ? "" : "/" + rel);
  }

 private:
  std::string name_;
  std::string local_;
};

std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> out;
  for (const auto& e : stdfs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) out.insert(stdfs::relative(e.path(), root).string());
  }
  return out;
}

// A folder of a share copied into a local folder, whatever form its path takes: the files land
// inside the destination, joined with its own separator.
TEST(BlockmuleNet, AShareFolderLandsInsideALocalFolder) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  SmbFileSystem smb;
  NetCopier c(smb);
  const std::string local = net.Share("MUSICBOX", "music").localPath;
  const std::set<std::string> want = FilesBelow(local);
  ASSERT_FALSE(want.empty());
  TempDir dir;
  for (const std::string source : {"\\\\MUSICBOX\\music", "//MUSICBOX/music/", "smb://MUSICBOX/music",
                                   "\\\\MUSICBOX\\music\\\\"}) {
    SCOPED_TRACE(source);
    stdfs::remove_all(dir / "out2");
    EXPECT_EQ(c.Copy(source, dir / "out2", /*directory=*/true), 1);
    EXPECT_EQ(c.ui.messages.back(), "Blockmule: Все файлы успешно скопированы");
    EXPECT_EQ(FilesBelow(dir / "out2"), want);
    EXPECT_EQ(FilesBelow(dir.path()), [&] {
      std::set<std::string> all;
      for (const auto& f : want) all.insert("out2/" + f);
      return all;
    }()) << "nothing beside the destination";
  }
}

// Missing folders of a network destination are made below the share, never the share itself,
// and never as local folders named after pieces of the network path.
TEST(BlockmuleNet, FoldersOfANetworkDestinationStopAtTheShare) {
  REQUIRE_TESTNET();
  SmbFileSystem smb;
  NetCopier c(smb);
  TempDir dir;
  WriteLocalFile(dir / "a.bin", "payload");
  const std::string cwd = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  for (const std::string dest : {"smb://FILMBOX/noshare/a/b.bin", "\\\\FILMBOX\\noshare\\a\\b.bin",
                                 "//FILMBOX/noshare/a/b.bin", "smb://NOHOST/share/a/b.bin"}) {
    SCOPED_TRACE(dest);
    c.ui.answers = {true};
    EXPECT_EQ(c.Copy(dir / "a.bin", dest), 0);
    EXPECT_EQ(c.ui.messages.back(), "Blockmule: Невозможно создать каталог");
    EXPECT_EQ(FilesBelow(dir.path()), std::set<std::string>{"a.bin"});
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir.path()), stdfs::directory_iterator()), 1);
  }
  ASSERT_EQ(chdir(cwd.c_str()), 0);

  Scratch scratch("folders");
  c.ui.answers = {true};
  EXPECT_EQ(c.Copy(dir / "a.bin", scratch.unc("new\\deeper\\b.bin")), 1);
  EXPECT_EQ(ReadLocalFile(scratch.local("new/deeper/b.bin")), "payload");
}

// A source truncated on the server in the middle of the copy ends the copy where it now ends:
// the worker never waits for bytes that will not come. What was read ahead before the cut (two
// large reads at most) may still be copied: those were the file's bytes when they were read.
TEST(BlockmuleNet, ASourceThatShrinksMidCopyEndsTheCopy) {
  REQUIRE_TESTNET();
  Scratch scratch("shrink");
  std::string content(32 << 20, '\0');
  uint32_t x = 3;
  for (auto& ch : content) ch = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  SmbFileSystem smb;
  TempDir dir;
  for (bool block : {false, true}) {
    SCOPED_TRACE(block ? "block" : "file");
    WriteLocalFile(scratch.local("big.bin"), content);
    unlink((dir / "copy.bin").c_str());
    NetCopier c(smb);
    c.copier.state().blockMode = block;
    c.copier.headerKBField = 0;
    c.copier.blockKBField = 32768;
    bool cut = false;
    c.ui.onStaticText = [&](int id, const std::string& text) {
      if (cut || id != blockmule::TEXT_PERCENT || std::stoi(text) < 5) return;
      cut = true;
      truncate(scratch.local("big.bin").c_str(), 2 << 20);
    };
    c.Copy(scratch.unc("big.bin"), dir / "copy.bin");  // returns: that is the point
    ASSERT_TRUE(cut);
    const std::string got = ReadLocalFile(dir / "copy.bin");
    EXPECT_LE(got.size(), size_t{2 << 20} + 2 * ChunkReader::kNetworkRead);
    EXPECT_TRUE(got == content.substr(0, got.size())) << "an exact prefix";
  }
}

// Stop while a read hangs on a silent server ends the copy at once; the hung read is left
// behind and ends on its own.
TEST(BlockmuleNet, StopEndsACopyWhoseReadHangs) {
  REQUIRE_TESTNET();
  // The reader left behind may still use them after the test: they live on, reachable.
  static auto* smb = new SmbFileSystem;
  static std::vector<std::unique_ptr<FaultyFileSystem>>& kept =
      *new std::vector<std::unique_ptr<FaultyFileSystem>>;
  const std::string source = "\\\\MUSICBOX\\video\\long.avi";
  TempDir dir;
  for (bool block : {false, true}) {
    SCOPED_TRACE(block ? "block" : "file");
    auto* faulty = kept.emplace_back(std::make_unique<FaultyFileSystem>(*smb)).get();
    faulty->HangReadAt(source, 1 << 20);
    NetCopier c(*faulty);
    c.copier.state().blockMode = block;
    c.copier.headerKBField = 0;
    bool stopped = false;
    c.ui.onPump = [&] {
      if (!stopped && faulty->HungReads() > 0) {
        stopped = true;
        c.copier.OnStop();
      }
    };
    EXPECT_EQ(c.Copy(source, dir / (block ? "block.avi" : "file.avi")), 0);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(c.ui.messages.back(), "Blockmule: Копирование приостановлено");
    faulty->ReleaseHungReads();
  }
}

// Names holding '%', '#' or blanks stay themselves between a URL and a local tree, both ways;
// a network destination written chunk by chunk ends equal to its source.
TEST(BlockmuleNet, NamesAndChunksSurviveUrlRootsBothWays) {
  REQUIRE_TESTNET();
  Scratch scratch("names");
  std::string big(1 << 20, '\0');
  uint32_t x = 9;
  for (auto& ch : big) ch = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  WriteLocalFile(scratch.local("tree/a%41b.txt"), "percent");
  WriteLocalFile(scratch.local("tree/c #d.txt"), "hash");
  WriteLocalFile(scratch.local("tree/big.bin"), big);
  SmbFileSystem smb;
  NetCopier c(smb);
  TempDir dir;
  EXPECT_EQ(c.Copy(scratch.url("tree"), dir / "down", /*directory=*/true), 1);
  EXPECT_EQ(FilesBelow(dir / "down"), (std::set<std::string>{"a%41b.txt", "c #d.txt", "big.bin"}));
  EXPECT_EQ(ReadLocalFile(dir / "down/a%41b.txt"), "percent");
  EXPECT_EQ(c.Copy(dir / "down", scratch.url("up"), /*directory=*/true), 1);
  EXPECT_EQ(FilesBelow(scratch.local("up")), (std::set<std::string>{"a%41b.txt", "c #d.txt", "big.bin"}));
  EXPECT_TRUE(ReadLocalFile(scratch.local("up/big.bin")) == big);
}

// Opens under way, counted: a copy that returned while one still waits did not wait for it.
class OpenCounter final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override {
    ++underWay;
    FsResult<std::unique_ptr<File>> f = inner_.Open(path, mode);
    --underWay;
    return f;
  }
  std::atomic<int> underWay{0};
};

// A host that freezes mid-copy (it takes connections and answers nothing): once the read has
// timed out, the copy tries to reopen it; Stop then ends the copy without waiting for that open.
TEST(BlockmuleNet, StopDuringAReconnectToAFrozenHostDoesNotWaitForIt) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  // The try left behind may still use them after the test: they live on.
  static auto* smb = new SmbFileSystem;
  static auto* counter = new OpenCounter(*smb);
  NetCopier c(*counter);
  c.settings.reconnectMinutes = 5;
  TempDir dir;
  struct Thaw {
    const TestNet& net;
    ~Thaw() { net.ThawHost("MUSICBOX"); }
  } thaw{net};
  bool frozen = false, stopped = false;
  std::atomic<bool> reconnecting{false};
  c.ui.onStaticText = [&](int id, const std::string& text) {
    if (frozen || id != blockmule::TEXT_PERCENT || std::stoi(text) < 10) return;
    frozen = net.FreezeHost("MUSICBOX");
  };
  c.ui.onCaption = [&](const std::string& caption) {
    if (caption == "Disconnect. Try reconnect...") reconnecting = true;
  };
  c.ui.onPump = [&] {
    if (!stopped && reconnecting && counter->underWay > 0) {
      stopped = true;
      c.copier.OnStop();
    }
  };
  EXPECT_EQ(c.Copy("\\\\MUSICBOX\\video\\long.avi", dir / "long.avi"), 0);
  ASSERT_TRUE(frozen);
  EXPECT_TRUE(stopped);
  EXPECT_GT(counter->underWay.load(), 0) << "the copy waited for the open to time out";
  EXPECT_EQ(c.ui.messages.back(), "Blockmule: Копирование приостановлено");
}

// Stop while the very first open of the source waits on a frozen host: the copy ends at once and
// says it was stopped, not that the source could not be opened.
TEST(BlockmuleNet, StopDuringTheFirstOpenOnAFrozenHostIsAStop) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  static auto* smb = new SmbFileSystem;  // the open left behind may outlive the test
  static auto* counter = new OpenCounter(*smb);
  NetCopier c(*counter);
  TempDir dir;
  struct Thaw {
    const TestNet& net;
    ~Thaw() { net.ThawHost("MUSICBOX"); }
  } thaw{net};
  ASSERT_TRUE(net.FreezeHost("MUSICBOX"));
  bool stopped = false;
  c.ui.onPump = [&] {
    if (!stopped && counter->underWay > 0) {
      stopped = true;
      c.copier.OnStop();
    }
  };
  EXPECT_EQ(c.Copy("//" + net.Host("MUSICBOX").address + "/video/long.avi", dir / "long.avi"), 0);
  EXPECT_TRUE(stopped);
  EXPECT_GT(counter->underWay.load(), 0) << "the copy waited for the open to time out";
  EXPECT_EQ(c.ui.messages, std::vector<std::string>{"Blockmule: Копирование приостановлено"});
  EXPECT_FALSE(std::filesystem::exists(dir / "long.avi"));
}

// A link to an ancestor folder served by the host: each real folder is copied once.
TEST(BlockmuleNet, AServedLinkToAnAncestorIsPassedOver) {
  REQUIRE_TESTNET();
  Scratch scratch("loop");
  WriteLocalFile(scratch.local("tree/a.txt"), "alpha");
  WriteLocalFile(scratch.local("tree/sub/b.txt"), "beta");
  ASSERT_EQ(symlink("..", scratch.local("tree/sub/up").c_str()), 0);
  SmbFileSystem smb;
  NetCopier c(smb);
  TempDir dir;
  EXPECT_EQ(c.Copy(scratch.unc("tree"), dir / "out", /*directory=*/true), 1);
  EXPECT_EQ(FilesBelow(dir / "out"), (std::set<std::string>{"a.txt", "sub/b.txt"}));
  EXPECT_EQ(c.ui.messages.back(), "Blockmule: Все файлы успешно скопированы");
}

// blockmule-cli --credentials: the user's credentials where the share wants them, guest where
// they are refused (a wrong password on a guest share still copies), nothing where both are
// refused; the password shows nowhere in what the program prints, nor on its command line.
TEST(BlockmuleNet, TheCredentialsFileThenGuest) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  const std::string password = net.Password("FILMBOX", "lanuser").value_or("");
  ASSERT_FALSE(password.empty());
  const std::string wrong = "not-" + password + "-either";
  // The host by its address: named FILMBOX, a share that refuses a wrong password is not yet
  // asked again as guest (the name's lookup fails differently; still to be found out).
  const std::string host = "\\\\" + net.Host("FILMBOX").address;
  const std::string secret = host + "\\private\\secret.txt";
  const std::string readme = host + "\\films\\readme.txt";
  struct Case {
    const char* name;
    std::string password;
    std::string source;
    bool copied;
  };
  const Case cases[] = {
      {"the user on a share of the user's", password, secret, true},
      {"the user on a guest share", password, readme, true},
      {"a wrong password on a guest share falls back to guest", wrong, readme, true},
      {"a wrong password on the user's share", wrong, secret, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string creds = dir / "creds";
    WriteLocalFile(creds, "username = lanuser\npassword = " + c.password + "\n");
    ASSERT_EQ(::chmod(creds.c_str(), 0600), 0);
    const std::string name = c.source.substr(c.source.rfind('\\') + 1);
    const std::vector<std::string> argv = {BLOCKMULE_CLI, "--credentials", creds, "--no", c.source, dir / name};
    for (const std::string& a : argv) EXPECT_EQ(a.find(c.password), std::string::npos) << a;
    // Standard error joins standard output, so both are searched.
    std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh"};
    shell.insert(shell.end(), argv.begin(), argv.end());
    const ProgramOutput r = RunProgram(shell);
    EXPECT_EQ(r.out.find(c.password), std::string::npos) << r.out;
    if (c.copied) {
      EXPECT_EQ(r.exitCode, 0) << r.out;
      EXPECT_TRUE(ReadLocalFile(dir / name) ==
                  ReadLocalFile(net.Share("FILMBOX", c.source == secret ? "private" : "films").localPath + "/" + name));
    } else {
      EXPECT_EQ(r.exitCode, 1) << r.out;
      EXPECT_FALSE(std::filesystem::exists(dir / name));
    }
  }
  // A credentials file it must not trust: BlockmuleCliTest (refused before any network path).
}

}  // namespace
}  // namespace lan::test
