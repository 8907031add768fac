// The copy of one block behind a file's header: a header pass, then a block pass.

#include <algorithm>
#include <climits>

#include "blockmule/engine/BlockCopier.h"
#include "common/fs/ChunkReader.h"
#include "common/paths/Paths.h"

namespace lan::blockmule {

namespace {

// a × b + c, or nothing when it does not fit a file offset.
std::optional<int64_t> Offset(uint64_t a, uint64_t b, uint64_t c) {
  uint64_t product = 0, sum = 0;
  if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum) ||
      sum > static_cast<uint64_t>(INT64_MAX)) {
    return std::nullopt;
  }
  return static_cast<int64_t>(sum);
}

}  // namespace

int BlockCopier::BlockCommand() {
  ui_.SetProgress(BAR_TOTAL, 0);
  state_.headerKB = headerKBField;
  // Fields whose block starts beyond any file offset are refused before the header is written.
  if (!Offset(blockNumberField, static_cast<uint64_t>(blockKBField) * 1024, static_cast<uint64_t>(state_.headerKB) * 1024)) {
    ui_.ProgramMessage("Установлены неверные размер блока и номер блока. Невозможно корректно "
                       "установить указатель в файле.");
    return 0;
  }
  int result = 0;
  auto blockPass = [&] {
    state_.headerPass = false;
    result = RunBlockCopy(state_.destPath, state_.sourcePath, blockKBField, blockNumberField);
    if (result != 0 && !state_.halted) ui_.SetProgress(BAR_TOTAL, 0);
  };
  if (state_.headerKB > 0) {
    state_.headerPass = true;
    ui_.SetCaption("Read header");
    if (RunBlockCopy(state_.destPath, state_.sourcePath, state_.headerKB, 0) != 0) {
      state_.headerPass = false;
      if (!state_.halted) {
        ui_.SetProgress(BAR_TOTAL, 0);
        blockPass();
      }
    }
  } else {
    blockPass();
  }
  state_.headerPass = false;
  return result;
}

int BlockCopier::BlockCopy() {
  const bool headerPass = state_.headerPass;
  // (N x S + H) x 1024 from 32-bit fields can pass 2^64: such a block starts beyond any file.
  const int64_t headerBytes = static_cast<int64_t>(state_.headerKB) * 1024;
  const int64_t sizeBytes = static_cast<int64_t>(state_.blockKB) * 1024;
  std::optional<int64_t> start = headerPass ? 0 : Offset(state_.blockNumber, static_cast<uint64_t>(sizeBytes),
                                                          static_cast<uint64_t>(headerBytes));
  int64_t blockStart = start.value_or(INT64_MAX);
  const int64_t blockBytes = sizeBytes;
  int64_t blockEnd = blockStart > INT64_MAX - blockBytes ? INT64_MAX : blockStart + blockBytes;

  // Behind a header the destination is the header pass's: one that vanished is not made again
  // (the block would land where the header belongs).
  std::optional<OpenedPair> opened = OpenPair(headerPass || headerBytes == 0);
  if (!opened) return 0;
  OpenedPair& pair = *opened;
  std::unique_ptr<File>& source = pair.source;
  std::unique_ptr<File>& dest = pair.dest;
  const std::string src = state_.sourcePath, dst = state_.destPath;
  const int64_t srcLen = pair.sourceLength;
  ui_.SetStaticText(TEXT_FILES, "1/1");
  auto wrongBlock = [&] {
    BringForward();
    ui_.ProgramMessage("Установлены неверные размер блока и номер блока. Невозможно корректно "
                       "установить указатель в файле.");
    source->Close();
    dest->Close();
    state_.halted = true;
    return 0;
  };
  // A block that starts behind the source's end is refused before the destination is asked
  // about or changed.
  if (!start || srcLen < blockStart) return wrongBlock();

  int64_t destLen = pair.destLength;
  if (headerPass && destLen > 0) {
    if (ui_.AskYesNo("Докачать блок(Да) или записать заново(Нет)? (ВНИМАНИЕ! При изменении размера "
                     "заголовка докачка невозможна)",
                     programName_)) {
      if (destLen >= headerBytes || destLen >= srcLen) return 1;  // the header there is used as it is
      // Only part of the header made it: finish it first, or the block would land too early.
      blockStart = destLen;
      ui_.SetCaption("Read header");
    } else {
      if (RefusedAsMaybeSource(pair)) return 0;
      if (pair.held->Truncate(0) != 0) return DestinationFailure();
      destLen = 0;
    }
  }

  // The block goes behind the whole header; a destination cut short since the header pass
  // would take it too early.
  if (!headerPass && destLen < std::min(headerBytes, srcLen)) return DestinationFailure();
  const int64_t expectedLen = (static_cast<int64_t>(state_.blockKB) + state_.headerKB) * 1024;
  if (destLen > expectedLen && !headerPass) {
    BringForward();
    ui_.ProgramMessage("Идёт добавление к файлу. Удалите файл если вам нужен новый блок.");
  } else if (!headerPass && destLen > 0) {
    int64_t compared = 0;
    // Where the destination holds the block's beginning, it must be this block's.
    if (BeginningsDiffer(*source, blockStart, *dest, headerBytes, compared)) {
      if (ui_.AskYesNo(DifferQuestion(compared), dst)) {
        if (RefusedAsMaybeSource(pair)) return 0;
        pair.held->Truncate(0);  // emptied; the whole command runs again
        restartBlockCommand_ = true;
      }
      return 0;
    }
    // The part of the block already there is skipped; a destination that does not even hold
    // the whole header has none of it (the block then starts at its beginning).
    if (destLen > headerBytes) blockStart += destLen - headerBytes;
    if (blockStart > srcLen) return wrongBlock();
  }
  // Whatever comes now is added behind what the destination holds.
  if (!headerPass && RefusedAsMaybeSource(pair)) return 0;
  if (dest->Seek(destLen) != 0) return DestinationFailure();

  if (source->Seek(blockStart) != 0) return DestinationFailure();
  if (blockEnd > srcLen) blockEnd = srcLen;
  int64_t blockPos = blockStart;

  auto show = [&](int64_t done, bool everyChunk) {
    // The block is the job: its bytes are what the window's speed and time left count.
    state_.fileDone = done;
    state_.fileSize = blockBytes;
    state_.bytesDone = done;
    state_.bytesTotal = blockBytes;
    ui_.SetProgress(BAR_FILE, blockBytes > 0 ? static_cast<int>(static_cast<double>(done) * 512 / static_cast<double>(blockBytes)) : 0);
    if (everyChunk) {
      ui_.SetProgress(BAR_TOTAL, blockBytes > 0 ? static_cast<int>(static_cast<double>(done) * 512 / static_cast<double>(blockBytes)) : 0);
      ui_.SetStaticText(TEXT_PERCENT, std::to_string(blockBytes > 0 ? done * 100 / blockBytes : 0) + "%");
    }
    if (!headerPass) {
      ui_.SetCaption("Blockmule: " + std::to_string(blockBytes > 0 ? done * 100 / blockBytes : 0) + "% " + src);
    }
  };
  show(blockBytes - blockEnd + blockStart, false);
  int64_t resumeAt = blockStart;

  // A network source is read ahead in large reads, as in the file copy, so that Stop is not
  // kept waiting by a read that hangs on a silent server.
  std::unique_ptr<ChunkReader> ahead;
  auto readAhead = [&] {
    if (IsNetworkPath(src) && source) {
      ahead = std::make_unique<ChunkReader>(*source, resumeAt, blockEnd, settings_.bufferSize(),
                                            ChunkReader::kNetworkRead);
    }
  };
  auto dropAhead = [&] {
    if (!ahead) return;
    ahead->Abandon(std::move(source));
    ahead.reset();
  };
  auto stopRequested = [this] { return state_.halted.load(); };
  readAhead();
  while (!state_.halted && blockPos < blockEnd) {
    // Written behind a gap, a chunk would put zeros in front of itself.
    if (!DestinationIntact(*dest, destLen)) {
      dropAhead();
      return DestinationChanged();
    }
    const unsigned char* data = settings_.buffer.data();
    const size_t want = static_cast<size_t>(std::min<int64_t>(settings_.bufferSize(), blockEnd - blockPos));
    size_t count = 0;
    int error = 0;
    if (ahead) {
      ChunkReader::Chunk chunk = ahead->Next(stopRequested);
      if (chunk.stopped) break;
      data = chunk.data;
      count = chunk.size;
      error = chunk.error;
    } else {
      FsResult<size_t> got = source->Read(settings_.buffer.data(), settings_.bufferSize());
      count = got.value;
      error = got.error;
    }
    if (error != 0) {
      dropAhead();
      data = settings_.buffer.data();
      Reconnect r = ReconnectSource(source, dest.get(), resumeAt, "Ошибка чтения блока. Доступ потерян.", count);
      if (r == Reconnect::Fatal) return 0;
      if (r == Reconnect::Stopped) break;
    }
    if (count == 0) break;  // the source ended early: nothing more comes
    const bool sourceEnded = ahead && count < want;
    const size_t read = count;
    blockPos += static_cast<int64_t>(count);
    if (blockPos >= blockEnd) {
      count -= static_cast<size_t>(blockPos - blockEnd);
      blockPos = blockEnd;
    }
    if (!dest->Write(data, count).ok()) {
      dropAhead();
      return DiskFull(pair);
    }
    resumeAt += static_cast<int64_t>(read);
    destLen += static_cast<int64_t>(count);
    // Closed after every chunk, so that an interruption loses nothing written.
    if (dest->Close() != 0 || !(dest = ReopenAt(dst, destLen, *pair.held))) {
      dropAhead();
      return DestinationChanged();
    }
    show(blockBytes - blockEnd + blockPos, true);
    if (sourceEnded) break;
    if (!ahead) readAhead();
  }
  dropAhead();
  if (!state_.halted && blockPos < blockEnd) {
    FinishWorker(pair, nullptr);
    BringForward();
    ui_.ProgramMessage(kSourceShrankMessage + src);
    return 0;
  }
  return FinishWorker(pair, headerPass ? nullptr : "Блок скопирован");
}

}  // namespace lan::blockmule
