#include "blockmule/engine/BlockCopier.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "blockmule/engine/UnlessStopped.h"
#include "common/fs/SameFile.h"
#include "common/paths/Paths.h"

namespace lan::blockmule {

namespace {

std::string Percent(int64_t done, int64_t total) {
  return std::to_string(total > 0 ? done * 100 / total : 0) + "%";
}

int BarPosition(int64_t done, int64_t total) {
  return total > 0 ? static_cast<int>(static_cast<double>(done) * 512 / static_cast<double>(total)) : 0;
}

}  // namespace

BlockCopier::BlockCopier(CopyUi& ui, FileSystem& fs, Clock& clock, SettingsStore& store,
                         CopierSettings& settings, PathHistory& sources, PathHistory& dests)
    : ui_(ui), fs_(fs), clock_(clock), store_(store), settings_(settings), sources_(sources),
      dests_(dests) {}

void BlockCopier::BringForward() {
  if (settings_.bringToFront) ui_.BringToFront();
}

int BlockCopier::OnCopy() {
  // One command at a time: a Copy while one waits for its worker is ignored.
  bool expected = false;
  if (!commandRunning_.compare_exchange_strong(expected, true)) return 0;
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag = false; }
  } done{commandRunning_};

  int result = 0;
  do {
    restartBlockCommand_ = false;
    unwritableFolders_.clear();
    state_.halted = false;
    state_.directoryRunning = false;
    ui_.SetCopyRunning(true);
    sources_.Use(state_.sourcePath);
    dests_.Use(state_.destPath);
    if (!StorePathHistories(store_, sources_, dests_)) {
      ui_.ProgramMessage(kSettingsError);
      ui_.SetCopyRunning(false);
      state_.halted = true;
      return 0;
    }
    // Paths and sizes that would make no copy at all are refused before anything starts.
    if (!state_.directoryMode && state_.sourcePath.empty()) {
      ui_.ProgramMessage("Не задан источник");
    } else if (!state_.directoryMode && state_.destPath.empty()) {
      ui_.ProgramMessage("Не задан приёмник");
    } else if (settings_.bufferSize() == 0) {
      ui_.ProgramMessage("Размер буфера должен быть больше 0");
    } else if (state_.blockMode && blockKBField.load() == 0) {
      ui_.ProgramMessage("Размер блока должен быть больше 0");
    } else if (state_.directoryMode) {
      result = DirectoryCommand();
    } else if (IntoFolderDestination()) {
      state_.filesDone = 1;
      state_.filesTotal = 1;
      state_.bytesDone = 0;
      if (state_.blockMode) {
        result = BlockCommand();
      } else {
        ui_.SetProgress(BAR_TOTAL, 0);
        result = RunFileCopy(state_.destPath, state_.sourcePath);
        if (result == 1 && !state_.halted) ui_.SetProgress(BAR_TOTAL, 0);
      }
    }
    ui_.SetCaption("Tinkerby");
    ui_.SetCopyRunning(false);
    state_.halted = true;
  } while (restartBlockCommand_ && !state_.closeRequested);
  return result;
}

bool BlockCopier::IntoFolderDestination() {
  const std::string dest = state_.destPath;
  bool folder = dest.back() == '/' || (dest.back() == '\\' && IsNetworkPath(dest));
  if (!folder) {
    auto status = OffWindowThread([&fs = fs_, dest](const std::atomic<bool>&) { return fs.Status(dest); });
    if (!status) {
      ui_.ProgramMessage(kStoppedMessage);
      return false;
    }
    folder = status->ok() && status->value.isDirectory();
  }
  if (!folder) return true;
  std::optional<std::string> into = DestinationIn(dest, state_.sourcePath);
  if (!into) {
    ui_.ProgramMessage(kBadSourceNameMessage + state_.sourcePath);
    return false;
  }
  state_.destPath = *into;
  return true;
}

void BlockCopier::OnStop() {
  state_.halted = true;
  ui_.SetCopyRunning(false);
}

template <class Worker>
int BlockCopier::RunWorker(Worker worker) {
  std::thread thread(worker);
  // The window keeps handling its messages (Stop, the tray, the worker's updates) meanwhile;
  // the end of the worker is taken at once, not at the next poll (a folder of small files
  // ends a worker every millisecond or so).
  while (!state_.workerDone.WaitFor(std::chrono::milliseconds(10))) ui_.PumpPendingMessages();
  thread.join();
  return state_.workerResult;
}

int BlockCopier::RunFileCopy(const std::string& dest, const std::string& source) {
  state_.workerDest = dest;
  state_.workerSource = source;
  return RunWorker([this] { FileCopyWorker(); });
}

int BlockCopier::RunBlockCopy(const std::string& dest, const std::string& source, uint32_t sizeKB,
                              uint32_t number) {
  state_.workerDest = dest;
  state_.workerSource = source;
  state_.blockKB = sizeKB;
  state_.blockNumber = number;
  return RunWorker([this] { BlockCopyWorker(); });
}

void BlockCopier::FileCopyWorker() {
  state_.workerResult = Guarded([this] { return FileCopy(); });
  state_.workerDone.Set();  // exactly once, after the result
}

void BlockCopier::BlockCopyWorker() {
  state_.workerResult = Guarded([this] { return BlockCopy(); });
  state_.workerDone.Set();
}

template <class Body>
int BlockCopier::Guarded(Body body) {
  // Nothing may end the program from a worker: what fails unexpectedly (memory for a read-ahead,
  // a thread) stops the copy with a message.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    ui_.ProgramMessage(kNoBufferMemoryTrySmaller);
  } catch (const std::exception& e) {
    ui_.ProgramMessage(std::string("Сбой при копировании: ") + e.what());
  }
  state_.halted = true;
  return 0;
}

std::optional<BlockCopier::OpenedPair> BlockCopier::OpenPair(bool mayCreate) {
  state_.halted = false;
  state_.destPath = state_.workerDest;
  state_.sourcePath = state_.workerSource;
  const std::string& src = state_.sourcePath;
  const std::string& dst = state_.destPath;
  if (src.empty() || dst.empty()) {
    state_.halted = true;
    return std::nullopt;
  }
  OpenedPair pair;
  std::optional<FsResult<std::unique_ptr<File>>> opened = OpenSource(src);
  if (!opened) {
    BringForward();
    if (!state_.directoryRunning) ui_.ProgramMessage(kStoppedMessage);
    return std::nullopt;
  }
  if (!opened->ok()) {
    BringForward();
    ui_.ProgramMessage("Oшибка открытия файла источника: " + src);  // a Latin O, as ever
    return std::nullopt;
  }
  pair.source = std::move(opened->value);
  // Whatever spells the destination, it must not be the source itself: every step below may
  // change it (times, read-only, emptied, written).
  if (IsSameFile(fs_, src, dst)) {
    pair.source->Close();
    BringForward();
    ui_.ProgramMessage(kSameFileMessage + dst);
    return std::nullopt;
  }
  if (FsResult<FileStatus> d = fs_.Status(dst); d.ok()) {
    if (d.value.isDirectory()) {  // refused before anything of it is changed
      pair.source->Close();
      DestinationFailure();
      return std::nullopt;
    }
    // The destination takes the source's times and loses read-only until the copy is done,
    // both through the opened file: never through a link planted by that name.
    FsResult<FileStatus> st = fs_.Status(src);
    pair.sourceReadOnly = st.ok() && st.value.isReadOnly();
    if (!st.ok()) {
      DestinationFailure();
      return std::nullopt;
    }
    // Alike in length and time across the two sides: it may be the source itself, which is
    // asked (reading both) only before a write would empty it or add to it; until then
    // neither its times nor its read-only are touched.
    pair.mayBeSource = IsNetworkPath(src) != IsNetworkPath(dst) && d.value.size == st.value.size &&
                       d.value.times.lastWrite / 100 == st.value.times.lastWrite / 100;
    FsResult<std::unique_ptr<File>> o = fs_.Open(dst, OpenMode::ReadWrite);
    if (o.error == EACCES && d.value.isReadOnly() && !pair.mayBeSource && fs_.SetReadOnly(dst, false) == 0) {
      o = fs_.Open(dst, OpenMode::ReadWrite);
    }
    if (!o.ok()) {
      pair.source->Close();
      DestinationFailure(o.error);
      return std::nullopt;
    }
    pair.dest = std::move(o.value);
    pair.restoreReadOnly = d.value.isReadOnly();
    if (!pair.mayBeSource && (pair.dest->SetReadOnly(false) != 0 || pair.dest->SetTimes(st.value.times) != 0)) {
      DestinationFailure();
      return std::nullopt;
    }
  } else if (!mayCreate) {
    pair.source->Close();
    DestinationFailure();
    return std::nullopt;
  } else {
    FsResult<std::unique_ptr<File>> o = fs_.Open(dst, OpenMode::Truncate);
    if (!o.ok()) {
      const int e = o.error;
      if ((e == EACCES || e == EPERM || e == EROFS) && fs_.Status(std::string(ParentOf(dst))).ok()) {
        // A folder that is there but takes nothing: said, not offered to be made.
        SayUnwritable(std::string(ParentOf(dst)));
        return std::nullopt;
      }
      if (e == kDestinationIsLink || e == kDestinationNotRegular || e == kDestinationBeingWritten) {
        DestinationFailure(e);
        return std::nullopt;
      }
      if (!CreatePathTo(dst)) return std::nullopt;
      o = fs_.Open(dst, OpenMode::Truncate);
    }
    if (!o.ok()) {
      DestinationFailure(o.error);
      return std::nullopt;
    }
    pair.dest = std::move(o.value);
  }
  // A second open of the destination lasts the whole pass: its lock covers the moments
  // between chunks, when `dest` is closed.
  FsResult<std::unique_ptr<File>> held = fs_.Open(dst, OpenMode::ReadWrite);
  if (!held.ok()) {
    DestinationFailure(held.error);
    return std::nullopt;
  }
  pair.held = std::move(held.value);
  // Lengths that cannot be read are failures, never an empty file: an empty source would end
  // the copy as done, an empty destination would be written from its start again.
  FsResult<int64_t> srcLen = pair.source->Length();
  if (!srcLen.ok()) {
    BringForward();
    ui_.ProgramMessage("Ошибка чтения длины файла источника: " + src);
    return std::nullopt;
  }
  FsResult<int64_t> dstLen = pair.dest->Length();
  if (!dstLen.ok()) {
    DestinationFailure();
    return std::nullopt;
  }
  pair.sourceLength = srcLen.value;
  pair.destLength = dstLen.value;
  return pair;
}

int BlockCopier::DestinationFailure() {
  BringForward();
  ui_.ProgramMessage("Oшибка открытия файла приёмника: " + state_.destPath);
  return 0;
}

int BlockCopier::DestinationFailure(int error) {
  const char* why = error == kDestinationIsLink       ? kDestIsLinkMessage
                    : error == kDestinationNotRegular  ? kDestNotRegularMessage
                    : error == kDestinationBeingWritten ? kDestBusyMessage
                                                        : nullptr;
  if (why == nullptr) return DestinationFailure();
  BringForward();
  ui_.ProgramMessage(why + state_.destPath);
  return 0;
}

void BlockCopier::SayUnwritable(const std::string& folder) {
  if (!unwritableFolders_.insert(folder).second) return;
  BringForward();
  ui_.ProgramMessage(kFolderNotWritableMessage + folder);
}

bool BlockCopier::RefusedAsMaybeSource(OpenedPair& pair) {
  if (!pair.mayBeSource) return false;
  if (CompareFiles(fs_, state_.sourcePath, state_.destPath) != Sameness::Indistinguishable) {
    pair.mayBeSource = false;
    return false;
  }
  pair.source->Close();
  pair.dest->Close();
  BringForward();
  ui_.ProgramMessage(kLooksLikeSourceMessage + state_.destPath);
  return true;
}

int BlockCopier::DestinationChanged() {
  BringForward();
  ui_.ProgramMessage(kDestChangedMessage + state_.destPath);
  return 0;
}

std::optional<FsResult<std::unique_ptr<File>>> BlockCopier::OpenSource(const std::string& path) {
  // A local open answers at once; a thread per file would slow a folder of small files.
  if (!IsNetworkPath(path)) return fs_.Open(path, OpenMode::Read);
  return UnlessStopped(state_.halted,
                       [&fs = fs_, path](const std::atomic<bool>&) { return fs.Open(path, OpenMode::Read); });
}

int BlockCopier::DiskFull(OpenedPair& pair) {
  BringForward();
  ui_.WindowMessage("Ошибка записи на диск. Возможно недостаточно места на получателе.", state_.destPath,
                    Icon::Stop);
  if (pair.source) pair.source->Close();
  if (pair.dest) pair.dest->Close();
  state_.halted = true;
  return 0;
}

int BlockCopier::FinishWorker(OpenedPair& pair, const char* doneMessage) {
  if (pair.source) pair.source->Close();
  if (pair.dest) pair.dest->Close();
  pair.restoreReadOnly = false;  // finished: read-only as its source is
  if (pair.sourceReadOnly && pair.held && pair.held->SetReadOnly(true) != 0) return DestinationFailure();
  // Whoever else may have written it: only what this copy wrote, at its own name, is done.
  if (pair.held) {
    FsResult<FileStatus> open = pair.held->Status();
    FsResult<FileStatus> named = fs_.Status(state_.destPath);
    if (!open.ok() || !named.ok() || (named.value.hasIdentity() && !named.value.isSameFileAs(open.value))) {
      return DestinationChanged();
    }
    pair.held->Close();
  }
  if (state_.halted) {
    BringForward();
    if (!state_.directoryRunning) ui_.ProgramMessage(kStoppedMessage);
    return 0;
  }
  ui_.SetStaticText(TEXT_PERCENT, "0%");
  ui_.SetProgress(BAR_FILE, 0);
  if (doneMessage != nullptr) {
    ui_.Beep();
    if (settings_.bringToFront) {
      ui_.BringToFront();
      ui_.RemoveTrayIcon();
    }
    ui_.ProgramMessage(doneMessage);
  }
  return 1;
}

std::unique_ptr<File> BlockCopier::ReopenAt(const std::string& path, int64_t end, File& held) {
  // Opening for writing would create a destination deleted meanwhile, and the seek behind its
  // end would put zeros in front of the next chunk: a destination that is gone, or no longer
  // as long as what was written, is a failure of the destination. (Before each write the
  // worker checks the length of what is open once more: DestinationIntact.)
  FsResult<FileStatus> st = fs_.Status(path);
  if (!st.ok() || st.value.isDirectory() || st.value.size != end) return nullptr;
  // Opened for writing and put at its end, which the caller knows (not in append mode, which
  // would keep the system from copying into it directly).
  FsResult<std::unique_ptr<File>> f = fs_.Open(path, OpenMode::ReadWrite);
  if (!f.ok() || f.value->Seek(end) != 0) return nullptr;
  // Still the file this copy holds, not one put in its place.
  FsResult<FileStatus> now = f.value->Status();
  FsResult<FileStatus> ours = held.Status();
  if (!now.ok() || !ours.ok() || now.value.size != end) return nullptr;
  if (ours.value.hasIdentity() && !ours.value.isSameFileAs(now.value)) return nullptr;
  return std::move(f.value);
}

bool BlockCopier::DestinationIntact(File& dest, int64_t written) {
  FsResult<int64_t> length = dest.Length();
  return length.ok() && length.value == written;
}

void BlockCopier::ShowProgress(int64_t destLen, int64_t srcLen, bool everyChunk) {
  state_.fileDone = destLen;
  state_.fileSize = srcLen;
  ui_.SetProgress(BAR_TOTAL, BarPosition(state_.bytesDone, state_.bytesTotal));
  ui_.SetCaption("Blockmule: " + Percent(state_.bytesDone, state_.bytesTotal) + " " + state_.sourcePath);
  ui_.SetProgress(BAR_FILE, BarPosition(destLen, srcLen));
  if (everyChunk) ui_.SetStaticText(TEXT_PERCENT, Percent(destLen, srcLen));
}

bool BlockCopier::BeginningsDiffer(File& source, int64_t sourceAt, File& dest, int64_t destAt,
                                   int64_t& compared) {
  unsigned char a[512], b[512];
  compared = 0;
  if (dest.Seek(destAt) != 0 || source.Seek(sourceAt) != 0) return false;
  FsResult<size_t> n = ReadFully(dest, a, sizeof a);
  FsResult<size_t> m = ReadFully(source, b, sizeof b);
  compared = static_cast<int64_t>(n.value);
  if (n.value == 0) return false;
  for (size_t i = 0; i < n.value; ++i) {
    if (i >= m.value || a[i] != b[i]) return true;
  }
  return false;
}

bool BlockCopier::CreatePathTo(const std::string& dest) {
  const std::string folder(ParentOf(dest));
  if (!ui_.AskYesNo("Такого пути не существует. Создать каталог?", folder)) {
    if (state_.directoryMode) state_.halted = true;
    return false;
  }
  auto cannot = [&] {
    ui_.WindowMessage("Невозможно создать каталог", programName_, Icon::None);
    if (state_.directoryMode) state_.halted = true;
    return false;
  };
  // Only folders can be made: on a share the folders below it, never the share, the host or
  // a local folder spelled by a piece of the network path ("smb:", "\").
  auto creatable = [](const std::string& path) {
    if (!IsNetworkPath(path)) return !path.empty();
    std::optional<NetworkPath> parsed = ParseNetworkPath(path);
    return parsed && !parsed->share.empty() && !parsed->rest.empty();
  };
  auto created = [&](const std::string& path) {
    const int rc = fs_.CreateFolder(path);
    return rc == 0 || rc == EEXIST;
  };
  // Back from the whole folder to the first level that can be made, then forward again.
  std::string path = folder;
  std::vector<std::string> pending;
  for (;;) {
    if (!creatable(path)) return cannot();
    if (created(path)) break;
    pending.push_back(path);
    path = std::string(ParentOf(path));
  }
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    if (!created(*it)) break;  // the next creation of the file reports it
  }
  return true;
}

namespace {

// One try to reopen a lost source and read behind what was written.
struct ReopenTry {
  FsResult<std::unique_ptr<File>> opened;
  FsResult<size_t> got{0, EIO};
  std::vector<unsigned char> bytes;
};

}  // namespace

BlockCopier::Reconnect BlockCopier::ReconnectSource(std::unique_ptr<File>& source, File* destination,
                                                    int64_t resumeAt, const std::string& timeoutText,
                                                    size_t& count) {
  if (source) source->Close();
  source.reset();
  count = 0;
  const int64_t deadline = clock_.MonotonicMs() + static_cast<int64_t>(settings_.reconnectMinutes) * 60000;
  ui_.SetCaption("Disconnect. Try reconnect...");
  auto giveUp = [&] {
    BringForward();
    ui_.WindowMessage(timeoutText, state_.sourcePath, Icon::Stop);
    if (destination) destination->Close();
    state_.halted = true;
    return Reconnect::Fatal;
  };
  // The first try at once; while the host stays away, tries further apart (a server that
  // refuses or times out is not asked a thousand times a second).
  int64_t pause = 1;
  auto nextPause = [&pause] { pause = pause < kFirstRetryPauseMs ? kFirstRetryPauseMs : std::min(pause * 2, kLongestRetryPauseMs); };
  for (;;) {
    if (clock_.MonotonicMs() > deadline) {
      if (state_.halted) return Reconnect::Stopped;
      return giveUp();
    }
    for (int64_t waited = 0; waited < pause && !state_.halted;) {
      const int64_t step = std::min<int64_t>(50, pause - waited);
      clock_.SleepMs(step);
      waited += step;
    }
    if (state_.halted) return Reconnect::Stopped;
    std::optional<ReopenTry> attempt =
        UnlessStopped(state_.halted, [&fs = fs_, path = state_.sourcePath, resumeAt,
                                      size = settings_.bufferSize()](const std::atomic<bool>&) {
          ReopenTry t;
          t.bytes.resize(size);
          t.opened = fs.Open(path, OpenMode::Read);
          if (t.opened.ok() && t.opened.value->Seek(resumeAt) == 0) {
            t.got = t.opened.value->Read(t.bytes.data(), t.bytes.size());
          }
          return t;
        });
    if (!attempt) return Reconnect::Stopped;
    if (!attempt->opened.ok()) {
      if (state_.halted) return Reconnect::Stopped;
      if (IsLastingError(attempt->opened.error)) return giveUp();  // refused or gone: no wait cures it
      nextPause();
      continue;
    }
    ui_.SetCaption("Connected...");
    source = std::move(attempt->opened.value);
    if (!attempt->got.ok()) {
      ui_.SetCaption("Disconnect(Try smaller size of block). Try reconnect...");
      source->Close();
      source.reset();
      if (state_.halted) return Reconnect::Stopped;
      nextPause();
      continue;
    }
    if (state_.halted) return Reconnect::Stopped;
    count = attempt->got.value;
    std::copy_n(attempt->bytes.data(), count, settings_.buffer.data());
    return Reconnect::Data;
  }
}

}  // namespace lan::blockmule
