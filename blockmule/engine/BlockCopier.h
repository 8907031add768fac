#pragma once
// The block copier's engine: the copy command behind the Copy button, the resumable copy of
// one file on a worker thread that survives a lost source, the copy of one block behind a
// file's header, and the copy of a folder tree. The destination is closed after every chunk,
// so an interruption loses nothing; the next copy of the same pair resumes behind it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "blockmule/engine/CopierSettings.h"
#include "blockmule/engine/CopyUi.h"
#include "blockmule/engine/PathHistory.h"
#include "blockmule/engine/TransferState.h"
#include "common/clock/Clock.h"
#include "common/fs/FileSystem.h"
#include "common/settings/SettingsStore.h"

namespace lan::blockmule {

constexpr const char* kStoppedMessage = "Копирование приостановлено";

// "Первые %ld  байт не совпадают. Переписать файл заново?" for `compared` bytes.
std::string DifferQuestion(int64_t compared);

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
  void ScanDirectoryTree(const std::string& folder);
  int CopyDirectoryTree(const std::string& src, const std::string& dst);

  template <class Worker>
  int RunWorker(Worker worker);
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
    bool sourceReadOnly = false;
  };
  std::optional<OpenedPair> OpenPair();
  int DestinationFailure();  // the destination message; result 0
  int DiskFull(OpenedPair& pair);
  // The worker's end after its loop: read-only restored, the stop message, or the finishing
  // touches and `doneMessage` (none for a silent pass).
  int FinishWorker(OpenedPair& pair, const char* doneMessage);

  enum class Reconnect { Data, Stopped, Fatal };
  Reconnect ReconnectSource(std::unique_ptr<File>& source, File* destination, int64_t resumeAt,
                            const std::string& timeoutText, size_t& count);
  bool CreatePathTo(const std::string& dest);
  // First bytes of both files differ; `compared` gets how many were compared.
  bool BeginningsDiffer(File& source, int64_t sourceAt, File& dest, int64_t destAt, int64_t& compared);
  void BringForward();
  void ShowProgress(int64_t destLen, int64_t srcLen, bool everyChunk);
  std::unique_ptr<File> ReopenAt(const std::string& path, int64_t end);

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
  std::string programName_ = "Blockmule";
};

}  // namespace lan::blockmule
