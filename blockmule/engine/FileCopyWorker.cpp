// The resumable copy of one file, on a worker thread.

#include <cstdio>

#include "blockmule/engine/BlockCopier.h"
#include "common/fs/ChunkReader.h"
#include "common/paths/Paths.h"

#include <algorithm>

namespace lan::blockmule {

namespace {
constexpr const char* kSourceError = "Oшибка открытия файла источника: ";  // a Latin O, as ever
constexpr const char* kDestError = "Oшибка открытия файла приёмника: ";
constexpr const char* kDiskFull = "Ошибка записи на диск. Возможно недостаточно места на получателе.";

std::string DifferQuestion(int64_t n) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "Первые %lld  байт не совпадают. Переписать файл заново?",
                static_cast<long long>(n));
  return buf;
}
}  // namespace

int BlockCopier::FileCopy() {
  state_.halted = false;
  state_.destPath = state_.workerDest;
  state_.sourcePath = state_.workerSource;
  const std::string src = state_.sourcePath, dst = state_.destPath;
  if (src.empty() || dst.empty()) {
    state_.halted = true;
    return 0;
  }
  auto destFailure = [&] {
    BringForward();
    ui_.ProgramMessage(kDestError + dst);
    return 0;
  };

  FsResult<std::unique_ptr<File>> opened = fs_.Open(src, OpenMode::Read);
  if (!opened.ok()) {
    BringForward();
    ui_.ProgramMessage(kSourceError + src);
    return 0;
  }
  std::unique_ptr<File> source = std::move(opened.value);
  std::unique_ptr<File> dest;
  bool sourceReadOnly = false;
  int64_t destLen = 0;

  if (fs_.Status(dst).ok()) {
    // The destination takes the source's times and loses read-only until the copy is done.
    FsResult<FileStatus> st = fs_.Status(src);
    sourceReadOnly = st.ok() && st.value.isReadOnly();
    if (!st.ok() || fs_.SetReadOnly(dst, false) != 0 || fs_.SetTimes(dst, st.value.times) != 0) {
      return destFailure();
    }
    FsResult<std::unique_ptr<File>> d = fs_.Open(dst, OpenMode::ReadWrite);
    if (!d.ok()) return destFailure();
    dest = std::move(d.value);
    destLen = dest->Length().value;
  } else {
    FsResult<std::unique_ptr<File>> d = fs_.Open(dst, OpenMode::Truncate);
    if (!d.ok()) {
      if (!CreatePathTo(dst)) return 0;
      d = fs_.Open(dst, OpenMode::Truncate);
      if (!d.ok()) return destFailure();
    }
    dest = std::move(d.value);
  }

  const int64_t srcLen = source->Length().value;
  ui_.SetStaticText(TEXT_FILES, std::to_string(state_.filesDone.load()) + "/" + std::to_string(state_.filesTotal.load()));

  // Resume, start again, or leave it: what the destination holds decides, and the user.
  int64_t compared = 0;
  const bool differ = settings_.compareBeginnings && destLen <= srcLen && destLen > 0 &&
                      BeginningsDiffer(*source, 0, *dest, 0, compared);
  bool recreate = false;
  if (destLen > srcLen) {
    if (!ui_.AskYesNo("Длина файла приёмника больше длины источника. Переписать файл заново?", dst)) return 0;
    recreate = true;
  } else if (differ) {
    if (!ui_.AskYesNo(DifferQuestion(compared), dst)) return 0;
    recreate = true;
  } else if (destLen == srcLen && !state_.directoryMode) {
    if (!ui_.AskYesNo("Длина файла приёмника равна длине источника и первые 512 байт совпадают. "
                      "Переписать файл заново?",
                      "Message")) {
      return 0;
    }
    recreate = true;
  }
  if (recreate) {
    dest->Close();
    FsResult<std::unique_ptr<File>> d = fs_.Open(dst, OpenMode::Truncate);
    if (!d.ok()) return destFailure();
    dest = std::move(d.value);
    destLen = 0;
  }

  if (source->Seek(destLen) != 0 || dest->Seek(destLen) != 0) return destFailure();
  if (state_.directoryMode) {
    state_.bytesDone += destLen;
  } else {
    state_.bytesTotal = srcLen;
    state_.bytesDone = destLen;
  }
  ShowProgress(destLen, srcLen, false);
  int64_t resumeAt = destLen;

  // The next chunk is read on a thread of its own while this one is written, closed and
  // reopened; after a reconnect the reading starts again behind what was written. Worth it for
  // network sources and big chunks; for small local chunks the hand-over costs more than it saves.
  std::unique_ptr<ChunkReader> ahead;
  const bool worthReadingAhead = IsNetworkPath(src);
  auto readAhead = [&] {
    if (worthReadingAhead && source && srcLen - resumeAt > static_cast<int64_t>(settings_.bufferSize())) {
      ahead = std::make_unique<ChunkReader>(*source, resumeAt, srcLen, settings_.bufferSize());
    }
  };
  readAhead();
  bool fatal = false;
  while (!state_.halted && destLen < srcLen) {
    const unsigned char* data = settings_.buffer.data();
    size_t count = 0;
    int error = 0;
    if (ahead) {
      ChunkReader::Chunk chunk = ahead->Next();
      data = chunk.data;
      count = chunk.size;
      error = chunk.error;
    } else {
      // Read and write in one step where the system can copy by itself; never past the
      // source's length at the start.
      const size_t want = static_cast<size_t>(std::min<int64_t>(settings_.bufferSize(), srcLen - destLen));
      CopyResult copied = source->CopyTo(*dest, want, settings_.buffer.data());
      if (copied.writeError != 0) {
        BringForward();
        ui_.WindowMessage(kDiskFull, dst, Icon::Stop);
        source->Close();
        dest->Close();
        state_.halted = true;
        return 0;
      }
      if (copied.readError == 0) {
        if (copied.copied == 0) break;
        destLen += static_cast<int64_t>(copied.copied);
        resumeAt += static_cast<int64_t>(copied.copied);
        state_.bytesDone += static_cast<int64_t>(copied.copied);
        if (dest->Close() != 0 || !(dest = ReopenAt(dst, destLen))) {
          fatal = true;
          break;
        }
        ShowProgress(destLen, srcLen, true);
        continue;
      }
      error = copied.readError;
    }
    if (error != 0) {
      ahead.reset();
      data = settings_.buffer.data();
      Reconnect r = ReconnectSource(source, dest.get(), resumeAt, "Ошибка чтения файла. Доступ потерян.", count);
      if (r == Reconnect::Fatal) return 0;
      if (r == Reconnect::Stopped) break;
    }
    if (count == 0) break;
    const size_t read = count;
    destLen += static_cast<int64_t>(count);
    if (destLen >= srcLen) {  // bytes past the source's length at the start are not copied
      count -= static_cast<size_t>(destLen - srcLen);
      destLen = srcLen;
    }
    if (!dest->Write(data, count).ok()) {
      ahead.reset();
      BringForward();
      ui_.WindowMessage(kDiskFull, dst, Icon::Stop);
      source->Close();
      dest->Close();
      state_.halted = true;
      return 0;
    }
    resumeAt += static_cast<int64_t>(read);
    state_.bytesDone += static_cast<int64_t>(count);
    // Closed after every chunk, so that an interruption loses nothing written.
    if (dest->Close() != 0 || !(dest = ReopenAt(dst, destLen))) {
      fatal = true;
      break;
    }
    ShowProgress(destLen, srcLen, true);
    if (!ahead) readAhead();
  }
  ahead.reset();
  if (fatal) return destFailure();

  if (source) source->Close();
  if (dest) dest->Close();
  if (sourceReadOnly && fs_.SetReadOnly(dst, true) != 0) return destFailure();

  if (state_.halted) {
    BringForward();
    if (!state_.directoryRunning) ui_.ProgramMessage(kStoppedMessage);
    return 0;
  }
  ui_.SetStaticText(TEXT_PERCENT, "0%");
  ui_.SetProgress(BAR_FILE, 0);
  if (!state_.directoryMode) {
    ui_.Beep();
    if (settings_.bringToFront) {
      ui_.BringToFront();
      ui_.RemoveTrayIcon();
    }
    ui_.ProgramMessage("Файл скопирован");
  }
  return 1;
}

}  // namespace lan::blockmule
