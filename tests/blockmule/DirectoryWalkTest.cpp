// The directory copy's walk under hostile trees: roots that name their parent or lie inside one
// another, links back to an ancestor, names that are not names, files and folders that cannot
// be read.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>

#include "tests/blockmule/BlockmuleFixture.h"
#include "tests/blockmule/HangingListFileSystem.h"
#include "tests/support/ForwardingFileSystem.h"

namespace lan::test {
namespace {

constexpr const char* kAllCopied = "Blockmule: Все файлы успешно скопированы";
constexpr const char* kNotAllCopied =
    "Blockmule: Сбой при копировании. Возможно некоторые файлы на источнике недоступны.Не все файлы скопированы.";

// Every file below `root`, by its path relative to it.
std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file()) out.insert(std::filesystem::relative(it->path(), root).string());
  }
  return out;
}

bool Contains(const std::vector<std::string>& messages, const std::string& text) {
  return std::find(messages.begin(), messages.end(), text) != messages.end();
}

class DirectoryWalkTest : public BlockmuleFixture {
 protected:
  void SetUp() override {
    root = dir / "tree";
    WriteLocalFile(root + "/a.txt", "alpha");
    WriteLocalFile(root + "/sub/b.txt", "beta");
    copier.state().directoryMode = true;
    copier.state().sourcePath = root;
    copier.state().destPath = dir / "out";
  }
  int Copy(const std::string& source, const std::string& dest) {
    ui.messages.clear();
    copier.state().sourcePath = source;
    copier.state().destPath = dest;
    return copier.OnCopy();
  }
  std::string root;
};

// Roots inside one another, in any spelling, are refused before anything is written.
TEST_F(DirectoryWalkTest, RootsInsideOneAnotherAreRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(symlink(root.c_str(), (dir / "alias").c_str()), 0);
  struct Case {
    std::string source, dest, message;
  };
  const std::string inside = std::string("Blockmule: ") + blockmule::kDestInsideSourceMessage;
  const std::string around = std::string("Blockmule: ") + blockmule::kSourceInsideDestMessage;
  const Case cases[] = {
      {root, root, inside + root},
      {root, root + "/copy", inside + root + "/copy"},
      {root, root + "/sub/deeper/copy", inside + root + "/sub/deeper/copy"},
      {root, dir / "alias/copy", inside + dir / "alias/copy"},
      {dir / "alias", root + "/sub/../copy", inside + root + "/sub/../copy"},
      {root + "/sub", root, around + root + "/sub"},
      {root + "/sub", dir.path(), around + root + "/sub"},
      {root + "/sub", dir / "alias", around + root + "/sub"},
  };
  const std::set<std::string> before = FilesBelow(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.dest);
    EXPECT_EQ(Copy(c.source, c.dest), 0);
    EXPECT_EQ(Last(), c.message);
    EXPECT_EQ(FilesBelow(dir.path()), before);
    EXPECT_FALSE(std::filesystem::exists(root + "/copy"));
  }
}

// A root whose name is empty, "." or ".." names no folder of its own: refused, and no
// destination path is built from it.
TEST_F(DirectoryWalkTest, ARootThatNamesItsParentOrNothingIsRefused) {
  const std::string cwd = std::filesystem::current_path().string();
  ASSERT_EQ(chdir((root + "/sub").c_str()), 0);
  for (const std::string& source : {root + "/sub/..", root + "/sub/../", root + "/.", root + "/sub/./..",
                                   std::string(".."), std::string("."), std::string("/")}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(Copy(source, dir / "out"), 0);
    EXPECT_EQ(Last(), "Blockmule: " + std::string(blockmule::kBadSourceNameMessage) + source);
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  }
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

// What a source's name becomes in a destination folder: percent escapes of a URL decoded, so
// that one file reached by its UNC path and by its URL gets one name; no name from a local "."
// or "..", nor from a network path that climbs out of its share.
TEST(SourceNameTest, TheNameACopyTakes) {
  struct Case {
    std::string source;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"smb://host/films/a%20file.txt", "a file.txt"},
      {"\\\\host\\films\\a file.txt", "a file.txt"},
      {"//host/films/a file.txt", "a file.txt"},
      {"smb://host/films/%D0%A4%D0%B8%D0%BB%D1%8C%D0%BC.avi", "Фильм.avi"},
      {"smb://host/films/dir/", "dir"},
      {"\\\\host\\films", "films"},
      {"/home/u/films//", "films"},
      {"films", "films"},
      // A network path is taken with its dot segments resolved, as it is opened.
      {"\\\\host\\films\\dir\\..", "films"},
      {"smb://host/films/dir/..", "films"},
      {"smb://host/films/dir/%2E%2E", "films"},
      {"//host/films/.", "films"},
      {"//host/films/..", std::nullopt},
      {"loc/sub/..", std::nullopt},
      {"loc/.", std::nullopt},
      {"..", std::nullopt},
      {"/", std::nullopt},
      {"", std::nullopt},
      {"\\\\host", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(blockmule::SourceName(c.source), c.name);
  }
  EXPECT_EQ(blockmule::DestinationIn("/tmp/out/", "smb://host/films/a%20file.txt"), "/tmp/out/a file.txt");
  EXPECT_EQ(blockmule::DestinationIn("\\\\nas\\in", "/home/u/x.avi"), "\\\\nas\\in\\x.avi");
  EXPECT_EQ(blockmule::DestinationIn("smb://nas/in", "/home/u/a%41 b.avi"), "smb://nas/in/a%2541%20b.avi");
  EXPECT_EQ(blockmule::DestinationIn("/tmp/out", "loc/sub/.."), std::nullopt);
}

// Roots spelled with doubled or trailing separators lose no character of any path below them.
TEST_F(DirectoryWalkTest, RootsWithTrailingSeparatorsLoseNothing) {
  for (const auto& [source, dest] : std::vector<std::pair<std::string, std::string>>{
           {root + "//", dir / "out1"}, {root + "///", dir / "out2//"}}) {
    SCOPED_TRACE(source + " -> " + dest);
    EXPECT_EQ(Copy(source, dest), 1);
    EXPECT_EQ(Last(), kAllCopied);
    EXPECT_EQ(FilesBelow(dest), (std::set<std::string>{"a.txt", "sub/b.txt"}));
  }
  EXPECT_EQ(FilesBelow(dir.path()).count("out1a.txt"), 0u);
}

// A link back to an ancestor, or to a folder copied already, is passed over and said; each real
// folder is counted and copied once, and the copy is complete.
TEST_F(DirectoryWalkTest, EachRealFolderIsEnteredOnce) {
  ASSERT_EQ(symlink("..", (root + "/sub/up").c_str()), 0);
  ASSERT_EQ(symlink(root.c_str(), (root + "/sub/home").c_str()), 0);
  ASSERT_EQ(symlink("sub", (root + "/sibling").c_str()), 0);
  EXPECT_EQ(Copy(root, dir / "out"), 1);
  EXPECT_EQ(FilesBelow(dir / "out").size(), 2u) << "each file once";
  EXPECT_EQ(copier.state().filesTotal, 2);
  EXPECT_EQ(Last(), kAllCopied);
  // "sub" and "sibling" are one folder: whichever the listing gives first is copied, the other
  // passed over; inside it "up" and "home" lead back to the root.
  const std::string passed = "Blockmule: Папка уже скопирована (ссылка на неё), пропущена: ";
  EXPECT_EQ(std::count_if(ui.messages.begin(), ui.messages.end(),
                          [&](const std::string& m) { return m.starts_with(passed); }),
            3);
}

// A link in the source that leads into the destination does not copy the copy.
TEST_F(DirectoryWalkTest, ALinkIntoTheDestinationIsNotFollowed) {
  WriteLocalFile(dir / "out/old.txt", "old");
  ASSERT_EQ(symlink((dir / "out").c_str(), (root + "/toout").c_str()), 0);
  EXPECT_EQ(Copy(root, dir / "out"), 1);
  EXPECT_EQ(FilesBelow(dir / "out"), (std::set<std::string>{"a.txt", "old.txt", "sub/b.txt"}));
}

// Files and folders that cannot be read are named, and the summary says not all were copied.
TEST_F(DirectoryWalkTest, WhatCouldNotBeReadIsNamedAndTheSummarySaysSo) {
  struct Case {
    std::string name;
    std::function<void()> fault;
    std::string message;  // names what was left behind
  };
  const Case cases[] = {
      {"a file that never opens", [&] { faulty.FailOpen(root + "/a.txt", 1'000'000, EACCES); },
       "Blockmule: Oшибка открытия файла источника: " + root + "/a.txt"},
      {"a dangling link", [&] { symlink("nowhere", (root + "/gone.txt").c_str()); },
       "Blockmule: Oшибка открытия файла источника: " + root + "/gone.txt"},
      {"a folder that cannot be listed", [&] { faulty.FailListingAfter(root + "/sub", 0, EACCES); },
       "Blockmule: Не удалось дочитать папку, не все её файлы скопированы: " + root + "/sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faulty.ClearFaults();
    unlink((root + "/gone.txt").c_str());
    std::filesystem::remove_all(dir / "out");
    c.fault();
    EXPECT_EQ(Copy(root, dir / "out"), 0);
    EXPECT_TRUE(Contains(ui.messages, c.message));
    EXPECT_EQ(Last(), kNotAllCopied);
  }
}

// A local name holding a backslash is one name on a local disk, never a folder on a share.
TEST_F(DirectoryWalkTest, ALocalNameWithABackslashStaysOneName) {
  WriteLocalFile(root + "/a\\b.txt", "gamma");
  EXPECT_EQ(Copy(root, dir / "out"), 1);
  EXPECT_EQ(ReadLocalFile(dir / "out/a\\b.txt"), "gamma");
}

// A file whose length cannot be read once it is open is a read error, not an empty file.
class LengthlessFileSystem final : public ForwardingFileSystem {
 public:
  LengthlessFileSystem(FileSystem& inner, std::string path) : ForwardingFileSystem(inner), path_(std::move(path)) {}
  FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override {
    FsResult<std::unique_ptr<File>> f = inner_.Open(path, mode);
    if (f.ok() && path == path_) f.value = std::make_unique<Lengthless>(std::move(f.value));
    return f;
  }

 private:
  class Lengthless final : public File {
   public:
    explicit Lengthless(std::unique_ptr<File> f) : f_(std::move(f)) {}
    FsResult<size_t> Read(void* b, size_t n) override { return f_->Read(b, n); }
    FsResult<size_t> Write(const void* d, size_t n) override { return f_->Write(d, n); }
    int Seek(int64_t p) override { return f_->Seek(p); }
    FsResult<int64_t> Tell() override { return f_->Tell(); }
    FsResult<int64_t> Length() override { return {0, EIO}; }
    int Flush() override { return f_->Flush(); }
    int Close() override { return f_->Close(); }
    FsResult<FileStatus> Status() override { return f_->Status(); }
    int SetTimes(const FileTimes& t) override { return f_->SetTimes(t); }
    int SetReadOnly(bool r) override { return f_->SetReadOnly(r); }
    int Truncate(int64_t n) override { return f_->Truncate(n); }

   private:
    std::unique_ptr<File> f_;
  };
  std::string path_;
};

TEST_F(DirectoryWalkTest, ALengthThatCannotBeReadIsAReadError) {
  LengthlessFileSystem fs(LocalFileSystem::Instance(), root + "/a.txt");
  blockmule::BlockCopier lengthless(ui, fs, clock, store, settings, sources, dests);
  lengthless.state().directoryMode = true;
  lengthless.state().sourcePath = root;
  lengthless.state().destPath = dir / "out";
  EXPECT_EQ(lengthless.OnCopy(), 0);
  EXPECT_TRUE(Contains(ui.messages, "Blockmule: Ошибка чтения длины файла источника: " + root + "/a.txt"));
  EXPECT_EQ(Last(), kNotAllCopied);
  // In file mode the same: no "Файл скопирован" for a file that was never read.
  ui.messages.clear();
  lengthless.state().directoryMode = false;
  lengthless.state().sourcePath = root + "/a.txt";
  lengthless.state().destPath = dir / "single.txt";
  EXPECT_EQ(lengthless.OnCopy(), 0);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Blockmule: Ошибка чтения длины файла источника: " + root + "/a.txt"});
}

// Whatever throws inside a worker (here a source whose reads throw) ends that copy with a
// message; the program goes on.
TEST_F(DirectoryWalkTest, AFailureThatThrowsInAWorkerEndsTheCopyWithAMessage) {
  class ThrowingFileSystem final : public ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override {
      if (mode == OpenMode::Read) throw std::runtime_error("no more threads");
      return inner_.Open(path, mode);
    }

  } fs(LocalFileSystem::Instance());
  blockmule::BlockCopier throwing(ui, fs, clock, store, settings, sources, dests);
  throwing.state().sourcePath = root + "/a.txt";
  throwing.state().destPath = dir / "single.txt";
  EXPECT_EQ(throwing.OnCopy(), 0);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Blockmule: Сбой при копировании: no more threads"});
}

// While a folder's listing hangs, in the count or in the walk, the window keeps handling its
// messages, and Stop ends the command at once with its message.
TEST_F(DirectoryWalkTest, AHangingListingLeavesTheWindowAnsweringAndStopEndsIt) {
  struct Case {
    const char* when;
    std::string folder;
    int listing;  // the count lists each folder first, the walk second
    bool anyCopied;   // the walk may have copied what it listed before
  };
  const Case cases[] = {
      {"count", root, 1, false},
      {"walk", root + "/sub", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    std::filesystem::remove_all(dir / "out");
    auto* fs = &HangingListFileSystem::LeftBehind(LocalFileSystem::Instance(), c.folder, c.listing);
    blockmule::BlockCopier walk(ui, *fs, clock, store, settings, sources, dests);
    walk.state().directoryMode = true;
    walk.state().sourcePath = root;
    walk.state().destPath = dir / "out";
    int pumpsWhileHung = 0;
    ui.onPump = [&] {
      if (fs->hung && ++pumpsWhileHung == 3) walk.OnStop();
    };
    ui.messages.clear();
    EXPECT_EQ(walk.OnCopy(), 0);
    ui.onPump = nullptr;
    fs->Release();
    EXPECT_FALSE(fs->neverReleased) << "the command waited for the listing";
    EXPECT_EQ(pumpsWhileHung, 3);
    EXPECT_EQ(Last(), "Blockmule: Копирование приостановлено");
    const std::set<std::string> copied = FilesBelow(dir / "out");
    EXPECT_EQ(copied.count("sub/b.txt"), 0u);
    if (!c.anyCopied) EXPECT_TRUE(copied.empty());
  }
}

}  // namespace
}  // namespace lan::test
