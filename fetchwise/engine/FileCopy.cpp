// Whole-file copy with reconnect and resume, and the chunk copy that the part copy shares.

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "common/crc32/Crc32.h"
#include "common/paths/Paths.h"
#include "fetchwise/engine/CopyEngine.h"

namespace lan::fetchwise {

std::unique_ptr<File> CopyEngine::ConnectSource(const std::string& source) {
  const int64_t deadline = NowSeconds() + job_.reconnectLimit;
  int64_t lastReport = NowSeconds() - 1;
  for (;;) {
    const int64_t attempt = NowSeconds();
    if (attempt > lastReport) {
      Log("trying to connect to %s, %4d sec left...", source.c_str(),
          SecondsLeft(deadline - attempt));
    }
    lastReport = attempt;
    FsResult<std::unique_ptr<File>> opened = fs_.Open(source, OpenMode::Read);
    if (opened.ok()) return std::move(opened.value);
    if (attempt >= deadline || !job_.running) {
      Log("%s reconnect limit over, try again\r\n", source.c_str());
      return nullptr;
    }
    PauseBeforeRetry();
  }
}

void CopyEngine::ShowFileProgress(const CopyEntry& entry, int64_t base, int64_t length) {
  job_.filePerMille = entry.size == 0 ? 1000 : static_cast<int>(length * 1000 / entry.size);
  job_.bytesDone = base + length;
  host_.UpdateProgress(job_);
  const unsigned long long percent =
      entry.size == 0 ? 100 : static_cast<unsigned long long>(length * 100 / entry.size);
  Log("\"%s\"  %10llu bytes, %4llu mb, %3llu%%", entry.name.c_str(),
      static_cast<unsigned long long>(length), static_cast<unsigned long long>(length) / 1048576,
      percent);
}

int CopyEngine::CopyOneFile(const CopyEntry& entry, const std::string& source,
                            const std::string& destinationFolder) {
  const int64_t base = job_.bytesDone;
  const std::string destinationPath = JoinPath(destinationFolder, entry.name);
  if (checker_) checker_->Seed(static_cast<uint32_t>(clock_.WallSeconds()));
  if (IsOwnSource(source, destinationPath)) return RESULT_WRITE_ERROR;

  FsResult<FileStatus> existing = fs_.Status(destinationPath);
  if (existing.ok() && !existing.value.isDirectory() && existing.value.size >= entry.size) {
    job_.filePerMille = 1000;
    job_.bytesDone += entry.size;
    host_.UpdateProgress(job_);
    Log("\"%s\"  %10llu bytes, %4llu mb, 100%% - allready exist\r\n", entry.name.c_str(),
        static_cast<unsigned long long>(entry.size),
        static_cast<unsigned long long>(entry.size) >> 20);
    return 0;
  }
  if (!job_.running) return 0;

  for (;;) {
    OpenSource src;
    src.file = ConnectSource(source);
    if (!src.file) return RESULT_READ_ERROR;

    FsResult<std::unique_ptr<File>> dst = fs_.Open(destinationPath, OpenMode::Append);
    if (!dst.ok()) {
      Log("\r\neror opening destination %s\r\n", destinationPath.c_str());
      return RESULT_WRITE_ERROR;
    }
    int64_t length = dst.value->Length().value;
    src.position = length;
    int result = src.file->Seek(length) == 0 ? 0 : RESULT_READ_ERROR;
    // Without checks, which re-read from the file themselves, reading runs a chunk ahead.
    if (result == 0 && !checker_ && entry.size - length > static_cast<int64_t>(job_.bufferSize)) {
      try {
        src.ahead = std::make_unique<ChunkReader>(*src.file, length, entry.size, job_.bufferSize);
      } catch (const std::bad_alloc&) {
        // No memory or thread for reading ahead: the chunks are read in turn instead.
      } catch (const std::system_error&) {
      }
    }

    while (result == 0) {
      ShowFileProgress(entry, base, length);
      size_t handled = 0;
      const unsigned char* bytes = nullptr;
      result = CopyChunk(entry, src, *dst.value, job_.bufferSize, bytes, handled);
      if (result != 0) break;
      job_.crcRegister = Crc32Update(job_.crcRegister, bytes, handled);
      length += static_cast<int64_t>(handled);
      ShowFileProgress(entry, base, length);
      if (!(src.position < entry.size && !src.atEnd && job_.running)) break;
    }

    ReleaseSource(src);
    FsResult<int64_t> written = dst.value->Length();
    const int64_t end = written.ok() ? written.value : length;
    dst.value->Close();
    fs_.SetTimes(destinationPath,
                 {.creation = 0, .lastWrite = entry.times.lastWrite, .lastAccess = entry.times.lastWrite});
    if (result & RESULT_WRITE_ERROR) return result;

    const bool incomplete = end < entry.size && !src.atEnd;
    if (job_.running && (incomplete || result != 0)) continue;  // reconnect and resume
    if (result == 0) Log("\r\n");
    return result;
  }
}

void CopyEngine::ReleaseSource(OpenSource& source) {
  if (!source.ahead) return;
  // After an Abort the reader may still wait for a silent server: it is left to close the file
  // itself, so that stopping never waits for that read.
  if (!job_.running) source.ahead->Abandon(std::move(source.file));
  source.ahead.reset();
}

int CopyEngine::CopyChunk(const CopyEntry& entry, OpenSource& source, File& destination,
                          int64_t maxLength, const unsigned char*& bytes, size_t& handled) {
  // Never less than nothing: a position past the end, or a limit behind the position, reads
  // nothing rather than a length that wrapped round.
  const int64_t want = std::clamp<int64_t>(std::min(entry.size - source.position, maxLength), 0,
                                           static_cast<int64_t>(buffer_.size()));
  const size_t count = static_cast<size_t>(want);
  int result = 0;

  const unsigned char* data = buffer_.data();
  size_t n = 0;
  int readError = 0;
  if (source.ahead) {
    // Read at the same offsets, ahead of time; Abort ends the wait even when the read hangs.
    ChunkReader::Chunk chunk = source.ahead->Next([this] { return !job_.running; });
    if (chunk.stopped) {
      bytes = buffer_.data();  // never null: the CRC takes a null buffer as a fresh start
      handled = 0;
      return 0;
    }
    if (chunk.data != nullptr) data = chunk.data;
    n = chunk.size;
    readError = chunk.error;
  } else {
    FsResult<size_t> got = ReadFully(*source.file, buffer_.data(), count);
    n = got.value;
    readError = got.error;
  }
  bytes = data;
  if (readError != 0) {
    if (!job_.skipUnreadable) {
      handled = 0;
      Log("error %d reading %s", 32, entry.name.c_str());
      return RESULT_READ_ERROR;
    }
    ++job_.skippedChunks;
    Log("%d blocks skipped...", job_.skippedChunks);
    n = count;
    std::memset(buffer_.data(), 0, count);
    bytes = buffer_.data();
    FsResult<size_t> w = destination.Write(buffer_.data(), count);
    destination.Flush();
    source.position += static_cast<int64_t>(count);
    handled = count;
    result = RESULT_CHUNK_SKIPPED;
    if (!w.ok()) {
      Log("\r\neror %d writing %s\r\n", 32, entry.name.c_str());
      result |= RESULT_WRITE_ERROR;
    }
    return result;
  }
  if (n < count) source.atEnd = true;  // the file ended before its listed size

  if (checker_ && job_.checkCycles != 0 && n > 0) {
    ChunkChecker::Outcome outcome =
        checker_->Check(*source.file, entry.size, source.position, buffer_.data(), n,
                        job_.checkCycles, job_.errorsCounter);
    if (outcome == ChunkChecker::Outcome::ReadFailed) {
      if (!job_.skipUnreadable) {
        handled = 0;
        return RESULT_READ_ERROR;
      }
      // With Skip unreadable the chunk, read whole once, is written as read rather than lost;
      // it counts as a disagreement so that the summary does not call the copy clean.
      ++job_.errorsCounter;
    }
  }

  if (job_.running) {  // after an Abort during the checks the chunk is not written
    FsResult<size_t> w = destination.Write(data, n);
    destination.Flush();
    if (!w.ok()) {
      Log("\r\neror %d writing %s\r\n", 32, entry.name.c_str());
      result |= RESULT_WRITE_ERROR;
    }
    source.position += static_cast<int64_t>(n);
    handled = n;
  } else {
    handled = 0;
  }
  return result;
}

}  // namespace lan::fetchwise
