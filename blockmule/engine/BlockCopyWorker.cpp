// The copy of one block behind a file's header: a header pass, then a block pass.

#include "blockmule/engine/BlockCopier.h"

namespace lan::blockmule {

int BlockCopier::BlockCommand() {
  ui_.SetProgress(BAR_TOTAL, 0);
  state_.headerKB = headerKBField;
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
  // 64-bit offsets: (N x S + H) x 1024 cannot wrap for any 32-bit fields.
  const int64_t headerBytes = static_cast<int64_t>(state_.headerKB) * 1024;
  const int64_t sizeBytes = static_cast<int64_t>(state_.blockKB) * 1024;
  int64_t blockStart = headerPass ? 0 : static_cast<int64_t>(state_.blockNumber) * sizeBytes + headerBytes;
  const int64_t blockBytes = sizeBytes;
  int64_t blockEnd = blockStart + blockBytes;

  std::optional<OpenedPair> opened = OpenPair();
  if (!opened) return 0;
  OpenedPair& pair = *opened;
  std::unique_ptr<File>& source = pair.source;
  std::unique_ptr<File>& dest = pair.dest;
  const std::string src = state_.sourcePath, dst = state_.destPath;
  const int64_t srcLen = source->Length().value;
  ui_.SetStaticText(TEXT_FILES, "1/1");

  if (headerPass && dest->Length().value > 0) {
    if (ui_.AskYesNo("Докачать блок(Да) или записать заново(Нет)? (ВНИМАНИЕ! При изменении размера "
                     "заголовка докачка невозможна)",
                     programName_)) {
      const int64_t held = dest->Length().value;
      if (held >= headerBytes) return 1;  // the header already there is used as it is
      // Only part of the header made it: finish it first, or the block would land too early.
      blockStart = held;
      ui_.SetCaption("Read header");
    } else {
      dest->Close();
      FsResult<std::unique_ptr<File>> d = fs_.Open(dst, OpenMode::Truncate);
      if (!d.ok()) return DestinationFailure();
      dest = std::move(d.value);
    }
  }

  int64_t destLen = dest->Length().value;
  const int64_t expectedLen = (static_cast<int64_t>(state_.blockKB) + state_.headerKB) * 1024;
  if (destLen > expectedLen && !headerPass) {
    BringForward();
    ui_.ProgramMessage("Идёт добавление к файлу. Удалите файл если вам нужен новый блок.");
  } else if (!headerPass) {
    if (destLen > 0) {
      int64_t compared = 0;
      // Where the destination holds the block's beginning, it must be this block's.
      if (BeginningsDiffer(*source, blockStart, *dest, headerBytes, compared)) {
        if (ui_.AskYesNo(DifferQuestion(compared), dst)) {
          dest->Close();
          fs_.Open(dst, OpenMode::Truncate);  // emptied; the whole command runs again
          restartBlockCommand_ = true;
        }
        return 0;
      }
      blockStart += destLen - headerBytes;
    }
  }
  destLen = dest->Length().value;
  if (dest->Seek(destLen) != 0) return DestinationFailure();

  if (srcLen < blockStart) {
    BringForward();
    ui_.ProgramMessage("Установлены неверные размер блока и номер блока. Невозможно корректно "
                       "установить указатель в файле.");
    source->Close();
    dest->Close();
    state_.halted = true;
    return 0;
  }
  if (source->Seek(blockStart) != 0) return DestinationFailure();
  if (blockEnd > srcLen) blockEnd = srcLen;
  int64_t blockPos = blockStart;

  auto show = [&](int64_t done, bool everyChunk) {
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

  while (!state_.halted && blockPos < blockEnd) {
    FsResult<size_t> got = source->Read(settings_.buffer.data(), settings_.bufferSize());
    size_t count = got.value;
    if (!got.ok()) {
      Reconnect r = ReconnectSource(source, dest.get(), resumeAt, "Ошибка чтения блока. Доступ потерян.", count);
      if (r == Reconnect::Fatal) return 0;
      if (r == Reconnect::Stopped) break;
    }
    if (count == 0) break;
    const size_t read = count;
    blockPos += static_cast<int64_t>(count);
    if (blockPos >= blockEnd) {
      count -= static_cast<size_t>(blockPos - blockEnd);
      blockPos = blockEnd;
    }
    if (!dest->Write(settings_.buffer.data(), count).ok()) return DiskFull(pair);
    resumeAt += static_cast<int64_t>(read);
    destLen += static_cast<int64_t>(count);
    // Closed after every chunk, so that an interruption loses nothing written.
    if (dest->Close() != 0 || !(dest = ReopenAt(dst, destLen))) return DestinationFailure();
    show(blockBytes - blockEnd + blockPos, true);
  }
  return FinishWorker(pair, headerPass ? nullptr : "Блок скопирован");
}

}  // namespace lan::blockmule
