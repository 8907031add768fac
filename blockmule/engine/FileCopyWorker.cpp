// The resumable copy of one file, on a worker thread.

#include <algorithm>
#include <cstdio>

#include "blockmule/engine/BlockCopier.h"
#include "common/fs/ChunkReader.h"
#include "common/paths/Paths.h"

namespace lan::blockmule {

std::string DifferQuestion(int64_t compared) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "Первые %lld  байт не совпадают. Переписать файл заново?",
                static_cast<long long>(compared));
  return buf;
}

int BlockCopier::FileCopy() {
  std::optional<OpenedPair> opened = OpenPair();
  if (!opened) return 0;
  OpenedPair& pair = *opened;
  std::unique_ptr<File>& source = pair.source;
  std::unique_ptr<File>& dest = pair.dest;
  const std::string src = state_.sourcePath, dst = state_.destPath;
  int64_t destLen = pair.destLength;
  const int64_t srcLen = pair.sourceLength;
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
    // Emptied through the file this copy holds, never through whatever its name names now.
    if (RefusedAsMaybeSource(pair)) return 0;
    if (pair.held->Truncate(0) != 0) return DestinationFailure();
    destLen = 0;
  }

  if (source->Seek(destLen) != 0 || dest->Seek(destLen) != 0) return DestinationFailure();
  if (state_.directoryMode) {
    state_.bytesDone += destLen;
  } else {
    state_.bytesTotal = srcLen;
    state_.bytesDone = destLen;
  }
  ShowProgress(destLen, srcLen, false);
  int64_t resumeAt = destLen;

  // After every chunk: counted, closed and reopened (so that an interruption loses nothing
  // written), shown.
  auto chunkWritten = [&](size_t count) {
    state_.bytesDone += static_cast<int64_t>(count);
    if (dest->Close() != 0 || !(dest = ReopenAt(dst, destLen, *pair.held))) return false;
    ShowProgress(destLen, srcLen, true);
    return true;
  };

  // With a network source the next chunks are read on a thread of its own, several chunks per
  // read (each read costs a round trip), while this one is written, closed and reopened; after
  // a reconnect the reading starts again behind what was written. Waiting for it gives way to
  // Stop at once, even while a read hangs on a silent server. For local files the system copies
  // each chunk by itself (File::CopyTo), and so does the worker for what is left of a network
  // file when it fits in one chunk: there is nothing to overlap, and a thread per small file
  // would cost more than its copy (a folder of many small files). Such a read is as unguarded as
  // the open and the length before it.
  std::unique_ptr<ChunkReader> ahead;
  const bool network = IsNetworkPath(src);
  auto readAhead = [&] {
    const bool moreThanOneChunk = srcLen - resumeAt > static_cast<int64_t>(settings_.bufferSize());
    if (network && source && moreThanOneChunk) {
      ahead = std::make_unique<ChunkReader>(*source, resumeAt, srcLen, settings_.bufferSize(),
                                            ChunkReader::kNetworkRead);
    }
  };
  auto stopRequested = [this] { return state_.halted.load(); };
  // The reader is left behind with the source rather than waited for: its read may hang.
  auto dropAhead = [&] {
    if (!ahead) return;
    ahead->Abandon(std::move(source));
    ahead.reset();
  };
  readAhead();
  while (!state_.halted && destLen < srcLen) {
    // Written behind a gap, a chunk would put zeros in front of itself.
    if (!DestinationIntact(*dest, destLen)) {
      dropAhead();
      return DestinationChanged();
    }
    const unsigned char* data = settings_.buffer.data();
    size_t count = 0;
    int error = 0;
    // What a whole chunk holds here; less means the source ended early.
    const size_t want = static_cast<size_t>(std::min<int64_t>(settings_.bufferSize(), srcLen - destLen));
    if (ahead) {
      ChunkReader::Chunk chunk = ahead->Next(stopRequested);
      if (chunk.stopped) {
        dropAhead();
        break;
      }
      data = chunk.data;
      count = chunk.size;
      error = chunk.error;
    } else {
      // Never past the source's length at the start.
      CopyResult copied = source->CopyTo(*dest, want, settings_.buffer.data());
      if (copied.writeError != 0) return DiskFull(pair);
      if (copied.readError == 0) {
        if (copied.copied == 0) break;
        destLen += static_cast<int64_t>(copied.copied);
        resumeAt += static_cast<int64_t>(copied.copied);
        if (!chunkWritten(copied.copied)) return DestinationChanged();
        continue;
      }
      error = copied.readError;
    }
    if (error != 0) {
      dropAhead();
      data = settings_.buffer.data();
      Reconnect r = ReconnectSource(source, dest.get(), resumeAt, "Ошибка чтения файла. Доступ потерян.", count);
      if (r == Reconnect::Fatal) return 0;
      if (r == Reconnect::Stopped) break;
    }
    if (count == 0) break;  // the source ended early: nothing more comes
    const bool sourceEnded = ahead && count < want;
    const size_t read = count;
    destLen += static_cast<int64_t>(count);
    if (destLen >= srcLen) {  // bytes past the source's length at the start are not copied
      count -= static_cast<size_t>(destLen - srcLen);
      destLen = srcLen;
    }
    if (!dest->Write(data, count).ok()) {
      dropAhead();
      return DiskFull(pair);
    }
    resumeAt += static_cast<int64_t>(read);
    if (!chunkWritten(count)) {
      dropAhead();
      return DestinationChanged();
    }
    if (sourceEnded) break;
    if (!ahead) readAhead();
  }
  dropAhead();
  if (!state_.halted && destLen < srcLen) {
    // The source ended before the length it had at the start: what is there is a prefix.
    FinishWorker(pair, nullptr);
    BringForward();
    ui_.ProgramMessage(kSourceShrankMessage + src);
    return 0;
  }
  return FinishWorker(pair, state_.directoryMode ? nullptr : "Файл скопирован");
}

}  // namespace lan::blockmule
