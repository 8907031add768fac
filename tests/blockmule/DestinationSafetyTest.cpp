// What a copy may do to its destination: never write to its own source however it is spelled,
// never touch a folder, never bring back a destination that vanished, never wrap a block offset.

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "common/paths/Paths.h"
#include "tests/blockmule/BlockmuleFixture.h"
#include "tests/support/FileSpellings.h"
#include "tests/support/ForwardingFileSystem.h"

namespace lan::test {
namespace {

using blockmule::kSameFileMessage;

enum class Mode { File, BlockYes, BlockNo };

class DestinationSafetyTest : public BlockmuleFixture {
 protected:
  void SetUp() override {
    content = Pattern(300'000, 5);
    WriteLocalFile(src, content);
  }
  void Use(Mode mode) {
    copier.state().blockMode = mode != Mode::File;
    copier.headerKBField = 1;
    copier.blockKBField = 100;
    copier.blockNumberField = 0;
    ui.answers = {mode != Mode::BlockNo, mode != Mode::BlockNo};
    ui.messages.clear();
    ui.questions.clear();
  }
  std::string content;
};

// Every spelling of the source as the destination, in every mode and with either answer to the
// header question: the copy is refused and the source keeps every byte and its times.
TEST_F(DestinationSafetyTest, ACopyNeverWritesToItsOwnSource) {
  const std::string cwd = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  struct Case {
    std::string source, dest;
  };
  std::vector<Case> cases;
  for (const FileSpelling& spelling : SpellingsOf(dir.path(), "source.bin")) cases.push_back({src, spelling.path});
  cases.push_back({dir / "soft-source.bin", src});  // the source spelled otherwise
  struct stat before {};
  ASSERT_EQ(stat(src.c_str(), &before), 0);
  for (Mode mode : {Mode::File, Mode::BlockYes, Mode::BlockNo}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.dest + " <- " + c.source + " in mode " + std::to_string(static_cast<int>(mode)));
      Use(mode);
      copier.state().sourcePath = c.source;
      copier.state().destPath = c.dest;
      EXPECT_EQ(copier.OnCopy(), 0);
      EXPECT_EQ(ui.messages, std::vector<std::string>{"Blockmule: " + std::string(kSameFileMessage) + c.dest});
      EXPECT_TRUE(ui.questions.empty()) << "refused before any question";
      EXPECT_TRUE(Same(ReadLocalFile(src), content));
    }
  }
  struct stat after {};
  ASSERT_EQ(stat(src.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mode, before.st_mode);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

// A destination that is a folder is refused before its mode or times change (here the folder
// of the source's name inside the folder typed as the destination).
TEST_F(DestinationSafetyTest, AFolderAsDestinationIsLeftAsItWas) {
  ASSERT_EQ(mkdir((dir / "into").c_str(), 0755), 0);
  const std::string folder = dir / "into/source.bin";
  ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
  const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
  for (Mode mode : {Mode::File, Mode::BlockYes}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Use(mode);
    copier.state().destPath = dir / "into";
    EXPECT_EQ(copier.OnCopy(), 0);
    EXPECT_EQ(Last(), "Blockmule: Oшибка открытия файла приёмника: " + folder);
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0555u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000'000);
  }
}

// A folder typed as the destination of a file takes the file under its own name, whether or
// not the text ends in a separator; a path ending in one names a folder even before it exists.
TEST_F(DestinationSafetyTest, AFolderAsDestinationTakesTheFileUnderItsName) {
  WriteLocalFile(src, Pattern(70'000));
  ASSERT_EQ(mkdir((dir / "into").c_str(), 0755), 0);
  const std::string cases[] = {dir / "into", dir / "into/", dir / "made/later/"};
  for (const std::string& dest : cases) {
    SCOPED_TRACE(dest);
    ui.answers = {true};  // the question for a missing folder
    copier.state().sourcePath = src;
    copier.state().destPath = dest;
    EXPECT_EQ(copier.OnCopy(), 1);
    EXPECT_EQ(Last(), "Blockmule: Файл скопирован");
    const std::string into = (dest.back() == '/' ? dest : dest + "/") + "source.bin";
    EXPECT_TRUE(Same(ReadLocalFile(into), Pattern(70'000)));
    std::filesystem::remove(into);
  }
}

// The destination deleted, or replaced by a shorter file, between two chunks: reopening it must
// not create it again (zeros in front of the next chunk); the copy ends saying the destination
// changed under it.
TEST_F(DestinationSafetyTest, ADestinationThatVanishesMidCopyIsADestinationError) {
  settings.ApplyBufferSize(16384);
  struct Case {
    std::string name;
    Mode mode;
    std::function<void()> meddle;
    bool exists;  // what the destination is afterwards: still there (the meddler's) or gone
  };
  const Case cases[] = {
      {"deleted, file", Mode::File, [&] { unlink(dst.c_str()); }, false},
      {"deleted, block", Mode::BlockYes, [&] { unlink(dst.c_str()); }, false},
      {"replaced by a shorter file", Mode::File, [&] { unlink(dst.c_str()); WriteLocalFile(dst, "short"); }, true},
      {"truncated", Mode::File, [&] { truncate(dst.c_str(), 100); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(dst.c_str());
    Use(c.mode);
    bool done = false;
    ui.onStaticText = [&](int id, const std::string&) {
      if (id != blockmule::TEXT_PERCENT || done) return;
      done = true;  // after the first chunk
      c.meddle();
    };
    EXPECT_EQ(copier.OnCopy(), 0);
    ui.onStaticText = nullptr;
    EXPECT_EQ(Last(), "Blockmule: Файл приёмника изменён во время копирования: " + dst);
    const std::string left = ReadLocalFile(dst);
    EXPECT_EQ(LocalFileSystem::Instance().Status(dst).ok(), c.exists);
    EXPECT_LE(left.size(), 100u) << "nothing written behind the gap";
  }
}

// Another file of exactly the written length moved into the destination's place between two
// chunks (a download finishing under that name): it is not this copy's file, so nothing more is
// written into it, nor is it emptied when the copy starts over.
TEST_F(DestinationSafetyTest, AFileMovedIntoTheDestinationsPlaceIsNotWritten) {
  settings.ApplyBufferSize(16384);
  const std::string theirs(16384, 'T');
  for (Mode mode : {Mode::File, Mode::BlockYes}) {
    SCOPED_TRACE(static_cast<int>(mode));
    unlink(dst.c_str());
    Use(mode);
    bool done = false;
    ui.onStaticText = [&](int id, const std::string&) {
      if (id != blockmule::TEXT_PERCENT || done) return;
      done = true;  // after the first chunk, when the copy holds 16384 bytes
      WriteLocalFile(dir / "download.part", theirs);
      ASSERT_EQ(rename((dir / "download.part").c_str(), dst.c_str()), 0);
    };
    EXPECT_EQ(copier.OnCopy(), 0);
    ui.onStaticText = nullptr;
    EXPECT_EQ(Last(), "Blockmule: Файл приёмника изменён во время копирования: " + dst);
    EXPECT_EQ(ReadLocalFile(dst), theirs);
  }
}

// A read-only destination that the user keeps (No to rewriting it) is left as it was:
// read-only, with its bytes.
TEST_F(DestinationSafetyTest, AReadOnlyDestinationKeptByTheUserStaysReadOnly) {
  std::string differing = content.substr(0, 5000);
  differing[0] ^= 1;
  WriteLocalFile(dst, differing);
  ASSERT_EQ(chmod(dst.c_str(), 0444), 0);
  Use(Mode::File);
  ui.answers = {false};
  EXPECT_EQ(copier.OnCopy(), 0);
  EXPECT_EQ(ui.questions.size(), 1u);
  struct stat st {};
  ASSERT_EQ(stat(dst.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u) << "still read-only";
  EXPECT_TRUE(ReadLocalFile(dst) == differing);
  chmod(dst.c_str(), 0644);
}

// A link planted at the destination's name (to someone's file, or to nowhere), or a pipe there:
// whatever the answers, nothing is written through it, its target keeps its bytes and times,
// and the message says what is in the way.
TEST_F(DestinationSafetyTest, NothingIsWrittenThroughALinkOrIntoAPipe) {
  const std::string theirs = dir / "shared/theirs.bin";
  WriteLocalFile(theirs, "someone else's file");
  struct stat before {};
  ASSERT_EQ(stat(theirs.c_str(), &before), 0);
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::string message;
  };
  const Case cases[] = {
      {"link to a file", [&] { symlink(theirs.c_str(), dst.c_str()); }, blockmule::kDestIsLinkMessage + dst},
      {"link to nowhere", [&] { symlink((dir / "shared/new.bin").c_str(), dst.c_str()); }, blockmule::kDestIsLinkMessage + dst},
      {"pipe", [&] { mkfifo(dst.c_str(), 0600); }, blockmule::kDestNotRegularMessage + dst},
  };
  for (const Case& c : cases) {
    for (Mode mode : {Mode::File, Mode::BlockYes, Mode::BlockNo}) {
      for (bool compare : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(static_cast<int>(mode)) + (compare ? "" : " no compare"));
        unlink(dst.c_str());
        c.plant();
        Use(mode);
        settings.compareBeginnings = compare;
        EXPECT_EQ(copier.OnCopy(), 0);
        EXPECT_EQ(Last(), "Blockmule: " + c.message);
      }
    }
  }
  struct stat after {};
  ASSERT_EQ(stat(theirs.c_str(), &after), 0);
  EXPECT_EQ(ReadLocalFile(theirs), "someone else's file");
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_FALSE(std::filesystem::exists(dir / "shared/new.bin"));
}

// A destination folder that is there but cannot be written is said to be so once, not offered
// to be made: for one file, and for a folder copy of many.
TEST_F(DestinationSafetyTest, AFolderThatCannotBeWrittenIsSaidOnce) {
  // Folder permissions do not bind the root the tests run as: the folder refuses here.
  class ReadOnlyFolder final : public ForwardingFileSystem {
   public:
    ReadOnlyFolder(FileSystem& inner, std::string folder) : ForwardingFileSystem(inner), folder_(std::move(folder)) {}
    FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override {
      if (mode != OpenMode::Read && Below(path)) return {nullptr, Status(path).ok() ? EACCES : (Status(std::string(ParentOf(path))).ok() ? EACCES : ENOENT)};
      return inner_.Open(path, mode);
    }
    int CreateFolder(const std::string& path) override { return Below(path) ? EACCES : inner_.CreateFolder(path); }

   private:
    bool Below(const std::string& path) const { return path.rfind(folder_ + "/", 0) == 0; }
    std::string folder_;
  } fs(LocalFileSystem::Instance(), dir / "locked");
  ASSERT_EQ(mkdir((dir / "locked").c_str(), 0500), 0);
  WriteLocalFile(dir / "tree/a.bin", "a");
  WriteLocalFile(dir / "tree/b.bin", "b");
  WriteLocalFile(dir / "tree/sub/c.bin", "c");
  blockmule::BlockCopier locked(ui, fs, clock, store, settings, sources, dests);
  struct Case {
    const char* name;
    bool directory;
    std::string source, dest, folder;
  };
  const Case cases[] = {
      {"file", false, src, dir / "locked/copy.bin", dir / "locked"},
      {"folder", true, dir / "tree", dir / "locked", dir / "locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    ui.questions.clear();
    ui.answers = {true, true, true, true};
    locked.state().directoryMode = c.directory;
    locked.state().sourcePath = c.source;
    locked.state().destPath = c.dest;
    EXPECT_EQ(locked.OnCopy(), 0);
    EXPECT_TRUE(ui.questions.empty()) << ui.questions.front();
    EXPECT_EQ(std::count(ui.messages.begin(), ui.messages.end(),
                         "Blockmule: " + std::string(blockmule::kFolderNotWritableMessage) + c.folder),
              1);
  }
}

// Block offsets (N x S + H) x 1024 from fields near 2^32 and 2^64: a start that no file offset
// can hold is refused before anything is written, never wrapped round to a real offset.
TEST_F(DestinationSafetyTest, BlockOffsetsBeyondAnyFileAreRefusedNotWrapped) {
  struct Case {
    uint32_t blockKB, number, headerKB;
  };
  const Case cases[] = {
      {2147483648u, 8388608u, 1},           // N x S = 2^64: wraps to the header's end
      {2147483648u, 8388608u, 0},           // ... and to offset 0
      {4194304u, 4294967295u, 0},           // 2^64 - 2^32: past 2^63
      {4294967295u, 4294967295u, 4294967295u},
      {4194304u, 2147483648u, 1},           // 2^63 exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.blockKB) + " KB, block " + std::to_string(c.number) + ", header " +
                 std::to_string(c.headerKB));
    unlink(dst.c_str());
    Use(Mode::BlockYes);
    copier.blockKBField = c.blockKB;
    copier.blockNumberField = c.number;
    copier.headerKBField = c.headerKB;
    EXPECT_EQ(copier.OnCopy(), 0);
    EXPECT_EQ(Last(), "Blockmule: Установлены неверные размер блока и номер блока. Невозможно корректно "
                      "установить указатель в файле.");
    EXPECT_EQ(LocalFileSystem::Instance().Status(dst).error, ENOENT);
  }
}

// A file or block copy with no source or no destination says which is missing.
TEST_F(DestinationSafetyTest, AnEmptyPathIsNamed) {
  for (Mode mode : {Mode::File, Mode::BlockYes}) {
    Use(mode);
    copier.state().sourcePath = "";
    EXPECT_EQ(copier.OnCopy(), 0);
    EXPECT_EQ(Last(), "Blockmule: Не задан источник");
    copier.state().sourcePath = src;
    copier.state().destPath = "";
    EXPECT_EQ(copier.OnCopy(), 0);
    EXPECT_EQ(Last(), "Blockmule: Не задан приёмник");
    copier.state().destPath = dst;
  }
}

}  // namespace
}  // namespace lan::test
