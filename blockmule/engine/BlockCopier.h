#pragma once
// The block copier's engine: the copy command behind the Copy button, the resumable copy of
// one file on a worker thread that survives a lost source, the copy of one block behind a
// file's header, and the copy of a folder tree. The destination is closed after every chunk,
// so an interruption loses nothing; the next copy of the same pair resumes behind it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "blockmule/engine/CopierSettings.h"
#include "blockmule/engine/CopyUi.h"
#include "blockmule/engine/PathHistory.h"
#include "blockmule/engine/TransferState.h"
#include "blockmule/engine/UnlessStopped.h"
#include "common/clock/Clock.h"
#include "common/fs/FileSystem.h"
#include "common/settings/SettingsStore.h"

namespace lan::blockmule {

constexpr const char* kStoppedMessage = "Копирование приостановлено";
// Reopening a lost source: the wait after the first failed try, doubled up to the longest.
constexpr int64_t kFirstRetryPauseMs = 2000;
constexpr int64_t kLongestRetryPauseMs = 10000;

// "Первые %ld  байт не совпадают. Переписать файл заново?" for `compared` bytes.
std::string DifferQuestion(int64_t compared);

// The name a source gives its copy in a destination folder: its last part, percent escapes of
// an smb:// URL decoded (so that the UNC and URL forms of one file get one name), trailing
// separators ignored. Nothing when that part is empty, "." or ".." (it would not name a
// folder entry of its own) or holds a separator.
std::optional<std::string> SourceName(const std::string& source);
// `folder` joined with the source's name, with the folder's own separator ("Select
// Destination"); nothing when the source has no usable name.
std::optional<std::string> DestinationIn(const std::string& folder, const std::string& source);

// Texts of refusals that keep a copy from harming its own source or leaving its destination.
constexpr const char* kSameFileMessage = "Источник и приёмник - один и тот же файл: ";
constexpr const char* kDestInsideSourceMessage = "Приёмник находится внутри копируемой папки: ";
constexpr const char* kSourceInsideDestMessage = "Копируемая папка находится внутри приёмника: ";
constexpr const char* kLooksLikeSourceMessage =
    "Приёмник может быть самим источником (та же длина, то же время и те же первые байты), "
    "запись в него отменена: ";
constexpr const char* kDestIsLinkMessage = "Приёмник - символическая ссылка, запись через неё запрещена: ";
constexpr const char* kDestNotRegularMessage = "Приёмник - не обычный файл: ";
constexpr const char* kDestBusyMessage = "Файл приёмника записывается другой копией: ";
constexpr const char* kDestChangedMessage = "Файл приёмника изменён во время копирования: ";
constexpr const char* kDestLongerMessage = "Файл приёмника длиннее источника, копия не закончена: ";
constexpr const char* kSourceShrankMessage = "Источник стал короче во время копирования, копия не закончена: ";
constexpr const char* kFolderNotWritableMessage = "Папка приёмника недоступна для записи: ";
constexpr const char* kBadSourceNameMessage =
    "Источник должен называть файл или папку по имени (не пустое имя, не \".\" и не \"..\"): ";

class BlockCopier {
 public:
  BlockCopier(CopyUi& ui, FileSystem& fs, Clock& clock, SettingsStore& store,
              CopierSettings& settings, PathHistory& sources, PathHistory& dests);

  TransferState& state() { return state_; }

  // The block fields as the window shows them; read when each pass starts.
  std::atomic<uint32_t> headerKBField{1};
  std::atomic<uint32_t> blockKBField{102400};
  std::atomic<uint32_t> blockNumberField{0};

  // The copy command. 1 when it did its whole work ("Файл скопирован", "Блок скопирован",
  // "Все файлы успешно скопированы"), else 0. A second command while one runs does nothing.
  int OnCopy();
  void OnStop();

  int RunFileCopy(const std::string& dest, const std::string& source);
  int RunBlockCopy(const std::string& dest, const std::string& source, uint32_t sizeKB,
                   uint32_t number);

 private:
  int BlockCommand();
  int DirectoryCommand();
  // Folders of the walk are entered once each (by identity; by depth where none is known).
  // Nothing when `folder` was entered before or lies too deep: then it is passed over, and said
  // once by the walk that copies. `who` is the folder's status with its identity where the
  // listing or the folder gives one (FolderListing).
  using FolderId = std::pair<uint64_t, uint64_t>;
  enum class Entry { Enter, Seen, TooDeep };
  Entry EnterFolder(const FileStatus& who, int depth, std::set<FolderId>& entered);
  // Folders are listed, and files opened for the count, off the window thread: a server that
  // stops answering leaves the window painting and Stop working. Nothing when stopped.
  template <class Work>
  auto OffWindowThread(Work work) {
    return UnlessStopped(state_.halted, std::move(work), [this] { ui_.PumpPendingMessages(); });
  }
  // A file copied to a folder (an existing one, or a path ending in a separator) lands in it
  // under its own name. False when the copy cannot go on (said).
  bool IntoFolderDestination();
  void ScanDirectoryTree(const std::string& folder, int depth);
  int CopyDirectoryTree(const std::string& src, const std::string& dst, int depth);
  // Something of the tree was not copied: say so (naming it) and count it for the summary.
  void NotCopied(const std::string& text);

  template <class Worker>
  int RunWorker(Worker worker);
  template <class Body>
  int Guarded(Body body);  // the body's result, or 0 and a message when it throws
  void FileCopyWorker();
  void BlockCopyWorker();
  int FileCopy();   // the worker's body; its result
  int BlockCopy();

  // Steps shared by both workers: take the paths, open the source, open or create the
  // destination (with the source's times, without read-only, the folder question when its
  // folder is missing). Nothing when the worker ends here (its message was shown).
  struct OpenedPair {
    std::unique_ptr<File> source;
    std::unique_ptr<File> dest;
    // The destination kept open for the whole pass: its writer lock keeps other copies out
    // while `dest` is closed after every chunk, and it is who the destination must stay.
    std::unique_ptr<File> held;
    bool sourceReadOnly = false;
    // A network source and a local destination (or the other way round) alike in length and
    // time: it may be the source itself, read or left alone but never emptied or added to
    // while nothing else tells them apart.
    bool mayBeSource = false;
    int64_t sourceLength = 0;
    int64_t destLength = 0;
    // The destination was read-only and is writable for the copy: it is read-only again when
    // the pass ends without finishing (a "No", a failure), as the user left it.
    bool restoreReadOnly = false;

    OpenedPair() = default;
    OpenedPair(OpenedPair&&) = default;
    OpenedPair& operator=(OpenedPair&&) = default;
    ~OpenedPair() {
      if (restoreReadOnly && held) held->SetReadOnly(true);
    }
  };
  // `mayCreate` false: a missing destination is a failure (the block pass behind a header).
  std::optional<OpenedPair> OpenPair(bool mayCreate = true);
  int DestinationFailure();  // the destination message; result 0
  int DestinationFailure(int error);  // the message that names why it could not be opened
  int DestinationChanged();  // someone else changed the destination under the copy; result 0
  // Before a write that empties or appends to the destination: true (and said) when it may be
  // the source itself (alike in length, time and first bytes, and nothing else tells).
  bool RefusedAsMaybeSource(OpenedPair& pair);
  // The source opened on a thread of its own, so that Stop need not wait for a frozen host:
  // nothing when stopped.
  std::optional<FsResult<std::unique_ptr<File>>> OpenSource(const std::string& path);
  int DiskFull(OpenedPair& pair);
  // The worker's end after its loop: read-only restored, the stop message, or the finishing
  // touches and `doneMessage` (none for a silent pass).
  int FinishWorker(OpenedPair& pair, const char* doneMessage);

  enum class Reconnect { Data, Stopped, Fatal };
  Reconnect ReconnectSource(std::unique_ptr<File>& source, File* destination, int64_t resumeAt,
                            const std::string& timeoutText, size_t& count);
  bool CreatePathTo(const std::string& dest);
  // A destination folder that takes nothing, said once per command (a folder copy meets it
  // for every file and folder in it).
  void SayUnwritable(const std::string& folder);
  std::set<std::string> unwritableFolders_;
  // First bytes of both files differ; `compared` gets how many were compared.
  bool BeginningsDiffer(File& source, int64_t sourceAt, File& dest, int64_t destAt, int64_t& compared);
  void BringForward();
  void ShowProgress(int64_t destLen, int64_t srcLen, bool everyChunk);
  // The destination opened again behind the `end` bytes written so far; nothing when it has
  // gone, shrunk or grown meanwhile, or is no longer the file `held` (it is never created
  // again here).
  std::unique_ptr<File> ReopenAt(const std::string& path, int64_t end, File& held);
  // The open destination still holds exactly the `written` bytes (nobody truncated it).
  bool DestinationIntact(File& dest, int64_t written);

  CopyUi& ui_;
  FileSystem& fs_;
  Clock& clock_;
  SettingsStore& store_;
  CopierSettings& settings_;
  PathHistory& sources_;
  PathHistory& dests_;
  TransferState state_;
  std::atomic<bool> commandRunning_{false};
  bool restartBlockCommand_ = false;
  // The directory walk: folders entered by the count and by the copy, and what went amiss.
  std::set<FolderId> countedFolders_, copiedFolders_;
  int notCopied_ = 0;
  std::string programName_ = "Blockmule";
};

}  // namespace lan::blockmule
