#include "blockmule/engine/BlockCopier.h"

#include <thread>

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
    // Sizes that would make no copy at all are refused before anything starts.
    if (settings_.bufferSize() == 0) {
      ui_.ProgramMessage("Размер буфера должен быть больше 0");
    } else if (state_.blockMode && blockKBField.load() == 0) {
      ui_.ProgramMessage("Размер блока должен быть больше 0");
    } else if (state_.directoryMode) {
      result = DirectoryCommand();
    } else {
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

void BlockCopier::OnStop() {
  state_.halted = true;
  ui_.SetCopyRunning(false);
}

template <class Worker>
int BlockCopier::RunWorker(Worker worker) {
  std::thread thread(worker);
  // The window keeps handling its messages (Stop, the tray, the worker's updates) meanwhile.
  while (!state_.workerDone.TryWait()) ui_.PumpPendingMessages();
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
  state_.workerResult = FileCopy();
  state_.workerDone.Set();  // exactly once, after the result
}

void BlockCopier::BlockCopyWorker() {
  state_.workerResult = BlockCopy();
  state_.workerDone.Set();
}

std::optional<BlockCopier::OpenedPair> BlockCopier::OpenPair() {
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
  FsResult<std::unique_ptr<File>> opened = fs_.Open(src, OpenMode::Read);
  if (!opened.ok()) {
    BringForward();
    ui_.ProgramMessage("Oшибка открытия файла источника: " + src);  // a Latin O, as ever
    return std::nullopt;
  }
  pair.source = std::move(opened.value);
  if (fs_.Status(dst).ok()) {
    // The destination takes the source's times and loses read-only until the copy is done.
    FsResult<FileStatus> st = fs_.Status(src);
    pair.sourceReadOnly = st.ok() && st.value.isReadOnly();
    if (!st.ok() || fs_.SetReadOnly(dst, false) != 0 || fs_.SetTimes(dst, st.value.times) != 0) {
      DestinationFailure();
      return std::nullopt;
    }
    FsResult<std::unique_ptr<File>> d = fs_.Open(dst, OpenMode::ReadWrite);
    if (!d.ok()) {
      DestinationFailure();
      return std::nullopt;
    }
    pair.dest = std::move(d.value);
  } else {
    FsResult<std::unique_ptr<File>> d = fs_.Open(dst, OpenMode::Truncate);
    if (!d.ok()) {
      if (!CreatePathTo(dst)) return std::nullopt;
      d = fs_.Open(dst, OpenMode::Truncate);
      if (!d.ok()) {
        DestinationFailure();
        return std::nullopt;
      }
    }
    pair.dest = std::move(d.value);
  }
  return pair;
}

int BlockCopier::DestinationFailure() {
  BringForward();
  ui_.ProgramMessage("Oшибка открытия файла приёмника: " + state_.destPath);
  return 0;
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
  if (pair.sourceReadOnly && fs_.SetReadOnly(state_.destPath, true) != 0) return DestinationFailure();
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

std::unique_ptr<File> BlockCopier::ReopenAt(const std::string& path, int64_t end) {
  // Opened for writing and put at its end, which the caller knows (not in append mode, which
  // would keep the system from copying into it directly).
  FsResult<std::unique_ptr<File>> f = fs_.Open(path, OpenMode::ReadWrite);
  if (!f.ok() || f.value->Seek(end) != 0) return nullptr;
  return std::move(f.value);
}

void BlockCopier::ShowProgress(int64_t destLen, int64_t srcLen, bool everyChunk) {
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
  const size_t cut = dest.find_last_of("\\/:");
  const std::string folder = dest.substr(0, cut == std::string::npos ? 0 : cut);
  if (!ui_.AskYesNo("Такого пути не существует. Создать каталог?", folder)) {
    if (state_.directoryMode) state_.halted = true;
    return false;
  }
  auto created = [&](const std::string& path) {
    const int rc = fs_.CreateFolder(path);
    return rc == 0 || rc == EEXIST;
  };
  // Back from the whole folder to the first level that can be made, then forward again.
  std::string path = folder;
  std::vector<std::string> pending;
  while (!path.empty() && !created(path)) {
    const size_t back = path.find_last_of("\\/:");
    if (back == std::string::npos || back == 0 || path[back] == ':') {
      ui_.WindowMessage("Невозможно создать каталог", programName_, Icon::None);
      if (state_.directoryMode) state_.halted = true;
      return false;
    }
    pending.push_back(path);
    path = path.substr(0, back);
  }
  if (path.empty()) {
    ui_.WindowMessage("Невозможно создать каталог", programName_, Icon::None);
    if (state_.directoryMode) state_.halted = true;
    return false;
  }
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    if (!created(*it)) break;  // the next creation of the file reports it
  }
  return true;
}

BlockCopier::Reconnect BlockCopier::ReconnectSource(std::unique_ptr<File>& source, File* destination,
                                                    int64_t resumeAt, const std::string& timeoutText,
                                                    size_t& count) {
  if (source) source->Close();
  source.reset();
  count = 0;
  const int64_t deadline = clock_.MonotonicMs() + static_cast<int64_t>(settings_.reconnectMinutes) * 60000;
  ui_.SetCaption("Disconnect. Try reconnect...");
  for (;;) {
    if (clock_.MonotonicMs() > deadline) {
      if (state_.halted) return Reconnect::Stopped;
      BringForward();
      ui_.WindowMessage(timeoutText, state_.sourcePath, Icon::Stop);
      if (destination) destination->Close();
      state_.halted = true;
      return Reconnect::Fatal;
    }
    clock_.SleepMs(1);
    FsResult<std::unique_ptr<File>> reopened = fs_.Open(state_.sourcePath, OpenMode::Read);
    if (!reopened.ok()) {
      if (state_.halted) return Reconnect::Stopped;
      continue;
    }
    ui_.SetCaption("Connected...");
    source = std::move(reopened.value);
    FsResult<size_t> got{0, EIO};
    if (source->Seek(resumeAt) == 0) got = source->Read(settings_.buffer.data(), settings_.bufferSize());
    if (!got.ok()) {
      ui_.SetCaption("Disconnect(Try smaller size of block). Try reconnect...");
      source->Close();
      source.reset();
      if (state_.halted) return Reconnect::Stopped;
      continue;
    }
    if (state_.halted) return Reconnect::Stopped;
    count = got.value;
    return Reconnect::Data;
  }
}

}  // namespace lan::blockmule
