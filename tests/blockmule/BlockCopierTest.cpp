#include "tests/blockmule/BlockmuleFixture.h"
#include "tests/support/ForwardingFileSystem.h"

namespace lan::test {
namespace {

constexpr const char* kDone = "Blockmule: Файл скопирован";

class FileCopyTest : public BlockmuleFixture {
 protected:
  void SetUp() override {
    content = Pattern(1'000'000);
    WriteLocalFile(src, content);
  }
  std::string content;
};

TEST_F(FileCopyTest, AMissingDestinationIsCreatedWithoutAQuestion) {
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_TRUE(Same(ReadLocalFile(dst), content));
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(ui.messages, std::vector<std::string>{kDone});
  EXPECT_EQ(sources.entries().front(), src) << "the command records its paths";
  EXPECT_EQ(std::get<std::string>(store.Snapshot().at("software\\tinkerby's soft\\DestPaths")), dst + "\n\n\n\n");
  EXPECT_TRUE(copier.state().halted);
}

TEST_F(FileCopyTest, ResumptionDecisions) {
  struct Case {
    std::string name;
    std::string destination;  // what is there before
    bool compare;
    std::deque<bool> answers;
    std::string question;     // "" for none
    std::string result;       // the destination after
    int returned;
  };
  std::string differing = content.substr(0, 300'000);
  differing[10] ^= 1;
  const std::string sameLength = "Message: Длина файла приёмника равна длине источника и первые 512 байт совпадают. Переписать файл заново?";
  const std::string longer = dst + ": Длина файла приёмника больше длины источника. Переписать файл заново?";
  const std::string differ = dst + ": Первые 512  байт не совпадают. Переписать файл заново?";
  const Case cases[] = {
      {"shorter, same start", content.substr(0, 300'000), true, {}, "", content, 1},
      {"shorter, other start, compared, No", differing, true, {false}, differ, differing, 0},
      {"shorter, other start, compared, Yes", differing, true, {true}, differ, content, 1},
      {"shorter, other start, not compared", differing, false, {}, "", differing + content.substr(300'000), 1},
      {"equal length, No", content, false, {false}, sameLength, content, 0},
      {"longer, Yes", content + "tail", true, {true}, longer, content, 1},
      {"longer, No", content + "tail", true, {false}, longer, content + "tail", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLocalFile(dst, c.destination);
    settings.compareBeginnings = c.compare;
    ui.questions.clear();
    ui.messages.clear();
    ui.answers = c.answers;
    EXPECT_EQ(copier.OnCopy(), c.returned);
    EXPECT_EQ(ui.questions, c.question.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.question});
    EXPECT_TRUE(Same(ReadLocalFile(dst), c.result));
    EXPECT_EQ(ui.messages, c.returned ? std::vector<std::string>{kDone} : std::vector<std::string>{});
  }
}

TEST_F(FileCopyTest, InDirectoryModeACompleteFileCountsWithoutAQuestion) {
  // The same table inside a directory copy: equal length and equal beginnings pass silently;
  // a differing beginning is still asked about.
  const std::string root = dir / "tree";
  WriteLocalFile(root + "/f.bin", content);
  WriteLocalFile(root + "/g.bin", content.substr(0, 5000));
  WriteLocalFile(dir / "out/f.bin", content);
  std::string differing = content.substr(0, 1000);
  differing[0] ^= 1;
  WriteLocalFile(dir / "out/g.bin", differing);
  copier.state().directoryMode = true;
  copier.state().sourcePath = root;
  copier.state().destPath = dir / "out";
  ui.answers = {true};
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_EQ(ui.questions, std::vector<std::string>{dir / "out/g.bin" + ": Первые 512  байт не совпадают. Переписать файл заново?"});
  EXPECT_TRUE(Same(ReadLocalFile(dir / "out/g.bin"), content.substr(0, 5000)));
  EXPECT_EQ(Last(), "Blockmule: Все файлы успешно скопированы");
}

TEST_F(FileCopyTest, AnEmptySourceAsksTheEqualLengthQuestion) {
  WriteLocalFile(src, "");
  ui.answers = {true};
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ReadLocalFile(dst), "");
  EXPECT_EQ(Last(), kDone);
}

TEST_F(FileCopyTest, ALostSourceIsReopenedAndTheCopyCompletes) {
  settings.ApplyBufferSize(65536);
  faulty.FailReadAt(src, 500'000, /*repeatedly=*/false);
  // When the read fails the host stays away for 20 reopen attempts, then comes back.
  ui.onCaption = [&](const std::string& c) {
    if (c == "Disconnect. Try reconnect...") faulty.FailOpen(src, 20, ECONNREFUSED);
  };
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_TRUE(Same(ReadLocalFile(dst), content));
  EXPECT_NE(std::find(ui.captions.begin(), ui.captions.end(), "Disconnect. Try reconnect..."), ui.captions.end());
  EXPECT_NE(std::find(ui.captions.begin(), ui.captions.end(), "Connected..."), ui.captions.end());
}

// A lost source is asked again at once, then ever further apart while its host stays away; a
// refusal or a missing file, which no wait cures, ends the copy at the first answer.
TEST_F(FileCopyTest, ReopeningBacksOffAndStopsAtAnAnswerThatWillNotChange) {
  class CountingOpens final : public ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    FsResult<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override {
      if (mode == OpenMode::Read) ++reads;
      return inner_.Open(path, mode);
    }
    int reads = 0;
  } counting(faulty);
  struct Case {
    int error;
    int most;  // opens of the source in all, the first one included
  };
  // A minute away at 2, 4, 8 and then 10 s apart: about nine tries, never thousands.
  const Case cases[] = {{EACCES, 2}, {ENOENT, 2}, {ECONNREFUSED, 12}, {ETIMEDOUT, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    unlink(dst.c_str());
    faulty.ClearFaults();
    settings.reconnectMinutes = 1;
    settings.ApplyBufferSize(65536);
    blockmule::BlockCopier copier2(ui, counting, clock, store, settings, sources, dests);
    copier2.state().sourcePath = src;
    copier2.state().destPath = dst;
    faulty.FailReadAt(src, 500'000, false);
    ui.onCaption = [&](const std::string& caption) {
      if (caption == "Disconnect. Try reconnect...") faulty.FailOpen(src, 1'000'000, c.error);
    };
    counting.reads = 0;
    const int64_t before = clock.SleptMs();
    EXPECT_EQ(copier2.OnCopy(), 0);
    EXPECT_EQ(Last(), src + ": Ошибка чтения файла. Доступ потерян.");
    EXPECT_LE(counting.reads, c.most);
    EXPECT_GE(counting.reads, 2) << "the first open and at least one try";
    if (c.most == 2) EXPECT_LT(clock.SleptMs() - before, 1000) << "no wait for what no wait cures";
  }
}

// The reconnect time is the limit of the wait: a host back a little inside it is waited for, one
// that stays away is given up once the minutes have passed, not before and not long after.
TEST_F(FileCopyTest, ALostSourceIsWaitedForTheReconnectMinutesThenGivenUp) {
  constexpr int64_t kMinute = 60'000;
  struct Case {
    uint32_t minutes;
    int64_t awayMs;
    bool copied;
  };
  const Case cases[] = {{1, kMinute - 15'000, true},
                        {1, 100 * kMinute, false},
                        {7, 7 * kMinute - 15'000, true},
                        {7, 100 * kMinute, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.minutes) + " min, away " + std::to_string(c.awayMs) + " ms");
    unlink(dst.c_str());
    faulty.ClearFaults();
    ui.messages.clear();
    settings.reconnectMinutes = c.minutes;
    settings.ApplyBufferSize(65536);
    blockmule::BlockCopier fresh(ui, faulty, clock, store, settings, sources, dests);
    fresh.state().sourcePath = src;
    fresh.state().destPath = dst;
    faulty.FailReadAt(src, 500'000, false);
    int64_t lostAt = -1;
    ui.onCaption = [&](const std::string& caption) {
      if (caption != "Disconnect. Try reconnect..." || lostAt >= 0) return;
      lostAt = clock.MonotonicMs();
      faulty.FailOpenUntil(src, clock, lostAt + c.awayMs, ECONNREFUSED);
    };
    const int result = fresh.OnCopy();
    ASSERT_GE(lostAt, 0) << "the source was lost";
    const int64_t waited = clock.MonotonicMs() - lostAt;
    if (c.copied) {
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(Same(ReadLocalFile(dst), content));
      EXPECT_EQ(Last(), kDone);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(Last(), src + ": Ошибка чтения файла. Доступ потерян.");
      EXPECT_GE(waited, c.minutes * kMinute) << "given up before its time";
      EXPECT_LE(waited, c.minutes * kMinute + blockmule::kLongestRetryPauseMs) << "waited on past its time";
    }
  }
}

TEST_F(FileCopyTest, AReconnectTimeOfZeroTriesOnceAndGivesUp) {
  settings.reconnectMinutes = 0;
  settings.ApplyBufferSize(65536);
  faulty.FailReadAt(src, 500'000, false);
  ui.onCaption = [&](const std::string& c) {
    if (c == "Disconnect. Try reconnect...") faulty.FailOpen(src, 1'000'000);
  };
  EXPECT_EQ(copier.OnCopy(), 0);
  EXPECT_EQ(Last(), src + ": Ошибка чтения файла. Доступ потерян.");
  const std::string got = ReadLocalFile(dst);
  EXPECT_TRUE(Same(got, content.substr(0, got.size()))) << "what was written stays, intact";
  EXPECT_GT(got.size(), 0u);
}

TEST_F(FileCopyTest, StopThenCopyAgainResumes) {
  settings.ApplyBufferSize(4096);
  // Stop is pressed while the worker shows 10 %.
  ui.onStaticText = [&](int id, const std::string& text) {
    if (id == blockmule::TEXT_PERCENT && text == "10%") copier.OnStop();
  };
  EXPECT_EQ(copier.OnCopy(), 0);
  EXPECT_EQ(Last(), "Blockmule: Копирование приостановлено");
  const size_t partial = ReadLocalFile(dst).size();
  EXPECT_LT(partial, content.size());
  ui.onStaticText = nullptr;
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_TRUE(Same(ReadLocalFile(dst), content));
  EXPECT_TRUE(ui.questions.empty()) << "equal beginnings: resumed without a question";
}

TEST_F(FileCopyTest, AReadOnlySourceMakesAnExistingDestinationReadOnly) {
  WriteLocalFile(dst, content.substr(0, 10));
  LocalFileSystem::Instance().SetReadOnly(src, true);
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_TRUE(LocalFileSystem::Instance().Status(dst).value.isReadOnly());
  LocalFileSystem::Instance().Remove(dst);
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_FALSE(LocalFileSystem::Instance().Status(dst).value.isReadOnly()) << "a new destination does not";
}

TEST_F(FileCopyTest, AMissingFolderIsCreatedAfterTheQuestion) {
  const std::string deep = dir / "a/b/c/file.bin";
  copier.state().destPath = deep;
  EXPECT_EQ(copier.OnCopy(), 0) << "No: nothing is made";
  EXPECT_EQ(ui.questions.back(), dir / "a/b/c" + ": Такого пути не существует. Создать каталог?");
  ui.answers = {true};
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_TRUE(Same(ReadLocalFile(deep), content));
}

TEST_F(FileCopyTest, AFullDiskStopsWithItsMessage) {
  faulty.FailWriteAfter(dst, 150'000);
  EXPECT_EQ(copier.OnCopy(), 0);
  EXPECT_EQ(Last(), dst + ": Ошибка записи на диск. Возможно недостаточно места на получателе.");
  EXPECT_TRUE(copier.state().halted);
}

class BlockCopyTest : public BlockmuleFixture {
 protected:
  void SetUp() override {
    content = Pattern(1'048'576, 3);
    WriteLocalFile(src, content);
    copier.state().blockMode = true;
    copier.headerKBField = 1;
    copier.blockKBField = 100;
  }
  std::string Expected(uint32_t headerKB, uint32_t blockKB, uint32_t n) const {
    const size_t start = (static_cast<size_t>(n) * blockKB + headerKB) * 1024;
    return content.substr(0, headerKB * 1024) +
           (start < content.size() ? content.substr(start, blockKB * 1024) : "");
  }
  std::string content;
};

TEST_F(BlockCopyTest, HeaderAndBlockLand) {
  copier.blockNumberField = 2;
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_TRUE(Same(ReadLocalFile(dst), Expected(1, 100, 2)));
  EXPECT_EQ(Last(), "Blockmule: Блок скопирован");
  EXPECT_NE(std::find(ui.captions.begin(), ui.captions.end(), "Read header"), ui.captions.end());
}

TEST_F(BlockCopyTest, NoHeaderTheLastShortBlockAndTheEnd) {
  copier.headerKBField = 0;
  copier.blockNumberField = 10;  // 10 x 100 KB: the last 24 KB of the file
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_TRUE(Same(ReadLocalFile(dst), content.substr(1'024'000)));
  EXPECT_EQ(std::find(ui.captions.begin(), ui.captions.end(), "Read header"), ui.captions.end());

  LocalFileSystem::Instance().Remove(dst);
  WriteLocalFile(src, content.substr(0, 1'024'000));  // block 10 starts exactly at the end
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_EQ(ReadLocalFile(dst), "");
  EXPECT_EQ(Last(), "Blockmule: Блок скопирован");

  LocalFileSystem::Instance().Remove(dst);
  copier.blockNumberField = 11;
  EXPECT_EQ(copier.OnCopy(), 0);
  EXPECT_EQ(Last(), "Blockmule: Установлены неверные размер блока и номер блока. Невозможно корректно установить указатель в файле.");
}

TEST_F(BlockCopyTest, AnInterruptedBlockResumesAndAnotherBlockAsksFirst) {
  copier.blockNumberField = 3;
  const std::string full = Expected(1, 100, 3);
  WriteLocalFile(dst, full.substr(0, 1024 + 40'000));
  ui.answers = {true};  // the header question: keep the header, resume the block
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_TRUE(Same(ReadLocalFile(dst), full));

  // Another block number: its first bytes differ from what is there.
  WriteLocalFile(dst, full.substr(0, 1024 + 40'000));
  copier.blockNumberField = 4;
  ui.answers = {true, false};  // keep the header; then No to the differing question
  EXPECT_EQ(copier.OnCopy(), 0);
  EXPECT_EQ(ui.questions.back(), dst + ": Первые 512  байт не совпадают. Переписать файл заново?");
  EXPECT_TRUE(Same(ReadLocalFile(dst), full.substr(0, 1024 + 40'000))) << "No changes nothing";

  ui.answers = {true, true};  // keep the header; Yes: empty it and run the command again
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_TRUE(Same(ReadLocalFile(dst), Expected(1, 100, 4)));
}

TEST_F(BlockCopyTest, APartialHeaderIsFinishedBeforeTheBlock) {
  copier.blockNumberField = 1;
  WriteLocalFile(dst, content.substr(0, 500));
  ui.answers = {true};  // keep what is there
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_TRUE(Same(ReadLocalFile(dst), Expected(1, 100, 1)));
}

TEST_F(BlockCopyTest, ALongerDestinationGetsTheBlockAppended) {
  copier.headerKBField = 0;
  copier.blockNumberField = 1;
  WriteLocalFile(dst, std::string(200 * 1024, 'x'));
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_NE(std::find(ui.messages.begin(), ui.messages.end(),
                      "Blockmule: Идёт добавление к файлу. Удалите файл если вам нужен новый блок."),
            ui.messages.end());
  EXPECT_TRUE(Same(ReadLocalFile(dst), std::string(200 * 1024, 'x') + content.substr(102400, 102400)));
}

TEST_F(BlockCopyTest, ZeroSizesAreRefusedBeforeAnythingStarts) {
  copier.blockKBField = 0;
  EXPECT_EQ(copier.OnCopy(), 0);
  EXPECT_EQ(Last(), "Blockmule: Размер блока должен быть больше 0");
  EXPECT_EQ(LocalFileSystem::Instance().Status(dst).error, ENOENT);
}

class DirectoryCopyTest : public BlockmuleFixture {
 protected:
  void SetUp() override {
    root = dir / "films";
    WriteLocalFile(root + "/a.avi", Pattern(300'000, 1));
    WriteLocalFile(root + "/sub/b.avi", Pattern(70'000, 2));
    LocalFileSystem::Instance().CreateFolder(root + "/empty");
    copier.state().directoryMode = true;
    copier.state().sourcePath = root + "/";  // a trailing separator is fine
    copier.state().destPath = dir / "copy";
  }
  std::string root;
};

TEST_F(DirectoryCopyTest, ATreeIsCopiedAndASecondRunAsksNothing) {
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_EQ(Last(), "Blockmule: Все файлы успешно скопированы");
  EXPECT_TRUE(Same(ReadLocalFile(dir / "copy/sub/b.avi"), Pattern(70'000, 2)));
  EXPECT_TRUE(LocalFileSystem::Instance().Status(dir / "copy/empty").value.isDirectory());
  EXPECT_EQ(copier.state().filesTotal, 2);
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(Last(), "Blockmule: Все файлы успешно скопированы");
}

TEST_F(DirectoryCopyTest, AFileUnreadableAtTheCountMakesTheSummarySaySo) {
  faulty.FailOpen(root + "/a.avi", 1);  // the count's open fails; the copy's succeeds
  EXPECT_EQ(copier.OnCopy(), 0);
  EXPECT_EQ(Last(), "Blockmule: Сбой при копировании. Возможно некоторые файлы на источнике недоступны.Не все файлы скопированы.");
}

TEST_F(DirectoryCopyTest, AFileAsSourceAndMissingPaths) {
  copier.state().sourcePath = root + "/a.avi";
  EXPECT_EQ(copier.OnCopy(), 0);
  EXPECT_EQ(Last(), "Blockmule: Некорректный путь источника");
  copier.state().sourcePath = "";
  EXPECT_EQ(copier.OnCopy(), 0);
  EXPECT_EQ(Last(), "Blockmule: Не задан источник");
  copier.state().sourcePath = root;
  copier.state().destPath = "";
  EXPECT_EQ(copier.OnCopy(), 0);
  EXPECT_EQ(Last(), "Blockmule: Не задан приёмник");
}

TEST_F(DirectoryCopyTest, StopDuringTheCountStopsTheCommand) {
  ui.onPump = [&] { copier.OnStop(); };  // the count pumps messages after every folder
  EXPECT_EQ(copier.OnCopy(), 0);
  EXPECT_EQ(Last(), "Blockmule: Копирование приостановлено");
  EXPECT_EQ(LocalFileSystem::Instance().Status(dir / "copy/a.avi").error, ENOENT);
}

TEST_F(DirectoryCopyTest, AnEmptyFolderIsASuccess) {
  copier.state().sourcePath = root + "/empty";
  EXPECT_EQ(copier.OnCopy(), 1);
  EXPECT_EQ(copier.state().filesTotal, 0);
  EXPECT_TRUE(LocalFileSystem::Instance().Status(dir / "copy").value.isDirectory());
}

}  // namespace
}  // namespace lan::test
