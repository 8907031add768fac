// What the copiers must never do to files on the test network: write their own source reached
// through this computer's share, or write one destination two at a time.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#include <filesystem>

#include "blockmule/engine/BlockCopier.h"
#include "common/clock/Clock.h"
#include "common/fs/LocalFileSystem.h"
#include "common/settings/MemorySettingsStore.h"
#include "common/fs/RoutingFileSystem.h"
#include "common/fs/SameFile.h"
#include "common/fs/SmbFileSystem.h"
#include "tests/blockmule/BlockmuleFixture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

// A folder of FILMBOX's writable share (127.0.0.2) for one test: its local path and its
// network path under a spelling of the server.
class OwnShareFolder {
 public:
  explicit OwnShareFolder(const std::string& name)
      : name_("same-" + name + "-" + std::to_string(::getpid())),
        local_(TestNet::Get().Share("FILMBOX", "scratch").localPath + "/" + name_) {
    std::filesystem::remove_all(local_);
    std::filesystem::create_directories(local_);
    std::filesystem::permissions(local_, std::filesystem::perms::all);  // the guest writes too
  }
  ~OwnShareFolder() { std::filesystem::remove_all(local_); }
  const std::string& name() const { return name_; }
  std::string local(const std::string& rel = "") const { return rel.empty() ? local_ : local_ + "/" + rel; }
  std::string net(const std::string& server, const std::string& rel = "") const {
    return "//" + server + "/scratch/" + name_ + (rel.empty() ? "" : "/" + rel);
  }

 private:
  std::string name_;
  std::string local_;
};

std::string Film(size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (auto& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  return s;
}

// Every way of writing 127.0.0.2, and its name.
const char* const kServerSpellings[] = {"127.0.0.2", "127.2", "127.0.2", "0x7f000002", "2130706434", "FILMBOX"};

TEST(SameFileAcrossTheNetwork, EverySpellingOfThisComputersShareIsTheLocalFile) {
  REQUIRE_TESTNET();
  OwnShareFolder own("spell");
  WriteLocalFile(own.local("a.bin"), Film(70000, 1));
  std::filesystem::create_directories(own.local("tree/inner"));
  SmbFileSystem smb;
  RoutingFileSystem fs(LocalFileSystem::Instance(), smb);
  for (const char* server : kServerSpellings) {
    SCOPED_TRACE(server);
    const std::string net = own.net(server, "a.bin");
    EXPECT_TRUE(IsSameFile(fs, net, own.local("a.bin")));
    EXPECT_TRUE(IsSameFile(fs, own.local("a.bin"), net));
    EXPECT_TRUE(IsSameFile(fs, net, "smb://127.0.0.2/SCRATCH/" + own.name() + "/./a.bin"));
    // Folders: the local one inside the network one, and the other way round.
    EXPECT_TRUE(IsInsideFolder(fs, own.local("tree/inner/new"), own.net(server, "tree")));
    EXPECT_TRUE(IsInsideFolder(fs, own.net(server, "tree/inner"), own.local("tree")));
    EXPECT_FALSE(IsInsideFolder(fs, own.local("other"), own.net(server, "tree")));
  }
  // Another file of the same length, times and first bytes: nothing tells them apart.
  WriteLocalFile(own.local("twin.bin"), Film(70000, 1));
  struct stat st {};
  ASSERT_EQ(stat(own.local("a.bin").c_str(), &st), 0);
  FileTimes times{.lastWrite = st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec};
  ASSERT_EQ(LocalFileSystem::Instance().SetTimes(own.local("twin.bin"), times), 0);
  EXPECT_EQ(CompareFiles(fs, own.net("127.0.0.2", "a.bin"), own.local("twin.bin")), Sameness::Indistinguishable);
  // Different bytes, or a different length: different files.
  WriteLocalFile(own.local("other.bin"), Film(70000, 2));
  ASSERT_EQ(LocalFileSystem::Instance().SetTimes(own.local("other.bin"), times), 0);
  EXPECT_EQ(CompareFiles(fs, own.net("127.0.0.2", "a.bin"), own.local("other.bin")), Sameness::Different);
  EXPECT_EQ(CompareFiles(fs, own.net("127.0.0.3", "a.bin"), own.local("a.bin")), Sameness::Different)
      << "another server has no such file";
}

// The copiers, run as a user runs them, between this computer's share and the folder behind
// it: each refuses, and the source keeps every byte.
TEST(SameFileAcrossTheNetwork, NoCopierWritesItsOwnSourceThroughItsShare) {
  REQUIRE_TESTNET();
  OwnShareFolder own("copy");
  const std::string film = Film(300000, 7);
  TempDir elsewhere;
  struct Case {
    const char* name;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"blockmule, file", {BLOCKMULE_CLI, "--yes", own.net("127.0.0.2", "a.bin"), own.local("a.bin")}},
      {"blockmule, file, No", {BLOCKMULE_CLI, "--no", own.net("0x7f000002", "a.bin"), own.local("a.bin")}},
      {"blockmule, local to network", {BLOCKMULE_CLI, "--yes", own.local("a.bin"), own.net("127.2", "a.bin")}},
      {"blockmule, block Yes", {BLOCKMULE_CLI, "--yes", "--block", "--block-kb", "64", "--block-n", "1", own.net("2130706434", "a.bin"), own.local("a.bin")}},
      {"blockmule, block No", {BLOCKMULE_CLI, "--no", "--block", "--block-kb", "64", own.net("127.0.0.2", "a.bin"), own.local("a.bin")}},
      {"fetchwise, parts", {FETCHWISE_CLI, "--reconnect", "2", "--parts", "-d", own.local(), own.net("127.0.0.2", "a.bin")}},
      {"fetchwise, parts, reget", {FETCHWISE_CLI, "--reconnect", "2", "--parts", "--reget", "-d", own.local(), own.net("127.0.2", "a.bin")}},
      {"fetchwise, whole", {FETCHWISE_CLI, "--reconnect", "2", "-d", own.local(), own.net("127.2", "a.bin")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLocalFile(own.local("a.bin"), film);
    chmod(own.local("a.bin").c_str(), 0666);
    const ProgramOutput r = RunProgram(c.argv);
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_TRUE(ReadLocalFile(own.local("a.bin")) == film) << "the source keeps every byte\n" << r.out;
  }
  // A folder of the share copied into a local folder inside it.
  std::filesystem::create_directories(own.local("tree/inner"));
  WriteLocalFile(own.local("tree/f.bin"), "f");
  const ProgramOutput r = RunProgram({BLOCKMULE_CLI, "--dir", "--yes", own.net("127.0.0.2", "tree"), own.local("tree/inner")});
  EXPECT_NE(r.exitCode, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(own.local("tree/inner/tree"))) << r.out;
}

// A local file alike its network source in length, time and first bytes (a finished copy whose
// times were kept, or the source itself under a name nothing else tells apart): nothing empties
// it or adds to it, and what only reads it goes on as before.
TEST(SameFileAcrossTheNetwork, AFileThatCannotBeToldFromItsSourceIsNeverWritten) {
  REQUIRE_TESTNET();
  OwnShareFolder own("twin");
  const std::string film = Film(200000, 3);
  WriteLocalFile(own.local("tree/a.bin"), film);
  TempDir elsewhere;
  auto twin = [&](const std::string& path) {
    WriteLocalFile(path, film);
    struct stat st {};
    stat(own.local("tree/a.bin").c_str(), &st);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    bool succeeds;
  };
  const Case cases[] = {
      {"blockmule, rewrite: Yes", {BLOCKMULE_CLI, "--yes", own.net("127.0.0.2", "tree/a.bin"), elsewhere / "a.bin"}, false},
      {"blockmule, rewrite: No", {BLOCKMULE_CLI, "--no", own.net("127.0.0.2", "tree/a.bin"), elsewhere / "a.bin"}, false},
      {"blockmule, block behind it", {BLOCKMULE_CLI, "--yes", "--block", "--block-kb", "64", "--block-n", "1", own.net("127.0.0.2", "tree/a.bin"), elsewhere / "a.bin"}, false},
      {"fetchwise, parts", {FETCHWISE_CLI, "--reconnect", "2", "--parts", "-d", elsewhere.path(), own.net("127.0.0.2", "tree/a.bin")}, false},
      {"fetchwise, whole: already there", {FETCHWISE_CLI, "--reconnect", "2", "-d", elsewhere.path(), own.net("127.0.0.2", "tree/a.bin")}, true},
      {"blockmule, folder again: already there", {BLOCKMULE_CLI, "--dir", "--yes", own.net("127.0.0.2", "tree"), elsewhere.path()}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twin(elsewhere / "a.bin");
    twin(elsewhere / "tree/a.bin");
    const ProgramOutput r = RunProgram(c.argv);
    EXPECT_EQ(r.exitCode == 0, c.succeeds) << r.out;
    EXPECT_TRUE(ReadLocalFile(elsewhere / "a.bin") == film) << r.out;
    EXPECT_TRUE(ReadLocalFile(elsewhere / "tree/a.bin") == film) << r.out;
    EXPECT_TRUE(ReadLocalFile(own.local("tree/a.bin")) == film);
  }
}

// While one copy writes a destination (here Blockmule, between two of its chunks, when it has
// closed the file), a second copy of either program into it says so and leaves it alone; the
// first ends with exactly its source.
TEST(TwoCopiesAtOnce, TheSecondCopyLeavesTheFirstOnesDestinationAlone) {
  TempDir dir;
  const std::string film = Film(3 << 20, 5), other = Film(4 << 20, 6);
  WriteLocalFile(dir / "film.avi", film);
  std::filesystem::create_directories(dir / "other");
  WriteLocalFile(dir / "other/copy.avi", other);
  struct Case {
    const char* name;
    std::vector<std::string> second;
    const char* says;
  };
  const Case cases[] = {
      {"then blockmule", {BLOCKMULE_CLI, "--yes", dir / "other/copy.avi", dir / "copy.avi"}, "записывается другой копией"},
      {"then fetchwise", {FETCHWISE_CLI, "--reconnect", "2", "-d", dir.path(), dir / "other/copy.avi"}, "another copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "copy.avi");
    MemorySettingsStore store;
    blockmule::CopierSettings settings;
    blockmule::PathHistory sources, dests;
    settings.Load(store, sources, dests);
    settings.ApplyBufferSize(65536);
    RecordingUi ui;
    blockmule::BlockCopier copier(ui, LocalFileSystem::Instance(), SystemClock::Instance(), store, settings, sources, dests);
    copier.state().sourcePath = dir / "film.avi";
    copier.state().destPath = dir / "copy.avi";
    std::optional<ProgramOutput> second;
    ui.onStaticText = [&](int id, const std::string&) {
      if (id == blockmule::TEXT_PERCENT && !second) second = RunProgram(c.second);
    };
    EXPECT_EQ(copier.OnCopy(), 1);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second->exitCode, 0) << second->out;
    EXPECT_NE(second->out.find(c.says), std::string::npos) << second->out;
    EXPECT_TRUE(ReadLocalFile(dir / "copy.avi") == film) << "only the first copy's bytes";
  }
}

}  // namespace
}  // namespace lan::test
