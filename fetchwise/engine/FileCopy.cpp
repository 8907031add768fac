// Whole-file copy with reconnect and resume, and the chunk copy that the part copy shares.

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "common/crc32/Crc32.h"
#include "common/paths/Paths.h"
#include "fetchwise/engine/CopyEngine.h"

namespace lan::fetchwise {

std::unique_ptr<File> CopyEngine::ConnectSource(const std::string& source, int& permanentError) {
  permanentError = 0;
  const int64_t deadline = NowSeconds() + job_.reconnectLimit;
  int64_t lastReport = NowSeconds() - 1;
  auto report = [&] {
    const int64_t now = NowSeconds();
    if (now <= lastReport) return;
    Log("trying to connect to %s, %4d sec left...", source.c_str(), SecondsLeft(deadline - now));
    lastReport = now;
  };
  int64_t pause = NextRetryPause(0);
  for (;;) {
    const int64_t attempt = NowSeconds();
    report();
    FsResult<std::unique_ptr<File>> opened = fs_.Open(source, OpenMode::Read);
    if (opened.ok()) return std::move(opened.value);
    if (IsLastingError(opened.error)) {
      // Refused, or not there: asking again would only hammer the server (and lock an account).
      permanentError = opened.error;
      Log("%s connection failed, error = %d, not copied\r\n", source.c_str(), opened.error);
      return nullptr;
    }
    if (attempt >= deadline || !job_.running) {
      Log("%s reconnect limit over, try again\r\n", source.c_str());
      return nullptr;
    }
    PauseBeforeRetry(RetryWait(pause, deadline), report);
    pause = NextRetryPause(pause);
  }
}

void CopyEngine::ShowFileProgress(const CopyEntry& entry, int64_t base, int64_t length) {
  job_.filePerMille = entry.size == 0 ? 1000 : static_cast<int>(length * 1000 / entry.size);
  job_.fileBytes = length;
  job_.fileSize = entry.size;
  job_.bytesDone = base + length;
  host_.UpdateProgress(job_);
  const unsigned long long percent =
      entry.size == 0 ? 100 : static_cast<unsigned long long>(length * 100 / entry.size);
  Log("\"%s\"  %10llu bytes, %4llu mb, %3llu%%", entry.name.c_str(),
      static_cast<unsigned long long>(length), static_cast<unsigned long long>(length) / 1048576,
      percent);
}

// The skip map: "NAME.skipped" beside a destination that holds zeros where the source could not
// be read. Text; every line "OFFSET LENGTH" is one such range in bytes, in decimal, separated by
// one blank ("1048576 1048576"); lines that begin with '#' are for a person reading it and are
// passed over, as is anything else that is not two numbers. While it is there the file is not
// taken as complete: the next run re-reads these ranges alone, and the map goes once none is
// left.
std::string CopyEngine::SkipMapPathOf(const std::string& destinationPath) {
  return destinationPath + ".skipped";
}

namespace {

std::string SkipMapHead(const std::string& name) {
  return "# \"" + name + "\" holds zeros in these byte ranges (offset length) for now\n";
}

std::string SkipMapLine(int64_t offset, int64_t length) {
  return std::to_string(offset) + " " + std::to_string(length) + "\n";
}

}  // namespace

std::optional<std::vector<CopyEngine::Range>> CopyEngine::ReadSkipMap(const std::string& mapPath,
                                                                     const std::string& name) {
  FsResult<std::unique_ptr<File>> opened = fs_.Open(mapPath, OpenMode::Read);
  if (!opened.ok()) return std::nullopt;
  std::string text;
  char chunk[4096];
  while (text.size() < (1u << 20)) {  // a map is small; a huge one is not ours
    FsResult<size_t> got = opened.value->Read(chunk, sizeof chunk);
    if (!got.ok() || got.value == 0) break;
    text.append(chunk, got.value);
  }
  // Only a map this copier wrote for this file counts: a file of that name that the source
  // folder brought along is a file like any other, never read as ranges or removed.
  const std::string head = SkipMapHead(name);
  if (text.compare(0, head.size(), head) != 0) return std::nullopt;
  std::vector<Range> ranges;
  size_t at = head.size();
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    const std::string line = text.substr(at, eol - at);
    at = eol + 1;
    long long offset = -1, length = -1;
    char rest = 0;
    if (line.empty() || line[0] == '#') continue;
    if (std::sscanf(line.c_str(), "%lld %lld %c", &offset, &length, &rest) != 2) continue;
    if (offset >= 0 && length > 0) ranges.push_back({offset, length});
  }
  return ranges;
}

int CopyEngine::AddToSkipMap(const std::string& mapPath, const std::string& name, Range range) {
  // Someone's file of that name is not added to: the chunk is then not skipped.
  if (fs_.Status(mapPath).ok() && !ReadSkipMap(mapPath, name)) return EEXIST;
  FsResult<std::unique_ptr<File>> opened = fs_.Open(mapPath, OpenMode::Append);
  if (!opened.ok()) return opened.error;
  FsResult<int64_t> had = opened.value->Length();
  const std::string text =
      (had.ok() && had.value == 0 ? SkipMapHead(name) : "") + SkipMapLine(range.offset, range.length);
  FsResult<size_t> written = opened.value->Write(text.data(), text.size());
  const int closed = opened.value->Close();
  return written.ok() ? closed : written.error;
}

int CopyEngine::WriteSkipMap(const std::string& mapPath, const std::string& name,
                             const std::vector<Range>& ranges) {
  if (ranges.empty()) {
    const int rc = fs_.Remove(mapPath);
    return rc == ENOENT ? 0 : rc;
  }
  FsResult<std::unique_ptr<File>> opened = fs_.Open(mapPath, OpenMode::Truncate);
  if (!opened.ok()) return opened.error;
  std::string text = SkipMapHead(name);
  for (const Range& r : ranges) text += SkipMapLine(r.offset, r.length);
  FsResult<size_t> written = opened.value->Write(text.data(), text.size());
  const int closed = opened.value->Close();
  return written.ok() ? closed : written.error;
}

int CopyEngine::RepairSkipped(const CopyEntry& entry, OpenSource& source, File& destination,
                              std::vector<Range>& ranges) {
  std::vector<Range> kept;  // unreadable again: still zeros
  while (!ranges.empty()) {
    if (!job_.running) return 0;
    Range& r = ranges.front();
    const size_t count = static_cast<size_t>(std::min<int64_t>(r.length, buffer_.size()));
    FsResult<size_t> got{0, source.file->Seek(r.offset)};
    if (got.ok()) got = ReadFully(*source.file, buffer_.data(), count);
    if (got.ok() && got.value == 0) got.error = EIO;  // the source is shorter than it was
    if (!got.ok()) {
      if (!job_.skipUnreadable || IsConnectionError(got.error)) {
        Log("error %d reading %s", 32, entry.name.c_str());
        return RESULT_READ_ERROR;  // reconnect; what is left is re-read then
      }
      ++job_.skippedChunks;
      Log("%d blocks skipped...", job_.skippedChunks);
      kept.push_back(r);
      ranges.erase(ranges.begin());
      continue;
    }
    if (destination.Seek(r.offset) != 0 || !destination.Write(buffer_.data(), got.value).ok()) {
      Log("\r\neror %d writing %s\r\n", 32, entry.name.c_str());
      return RESULT_WRITE_ERROR;
    }
    destination.Flush();
    job_.crcRegister = Crc32Update(job_.crcRegister, buffer_.data(), got.value);
    r.offset += static_cast<int64_t>(got.value);
    r.length -= static_cast<int64_t>(got.value);
    if (r.length <= 0) ranges.erase(ranges.begin());
  }
  ranges = std::move(kept);
  if (WriteSkipMap(skipMapPath_, entry.name, ranges) != 0) {
    Log("\r\neror %d writing %s\r\n", 32, skipMapPath_.c_str());
    return RESULT_WRITE_ERROR;
  }
  return 0;
}

int CopyEngine::CopyOneFile(const CopyEntry& entry, const std::string& source,
                            const std::string& destinationFolder) {
  const int64_t base = job_.bytesDone;
  const std::string destinationPath = JoinPath(destinationFolder, entry.name);
  fileDestinationFolder_ = destinationFolder;
  if (checker_) checker_->Seed(static_cast<uint32_t>(clock_.WallSeconds()));
  if (IsOwnSource(source, destinationPath)) return RESULT_WRITE_ERROR;

  const std::string mapPath = SkipMapPathOf(destinationPath);
  const std::optional<std::vector<Range>> map = ReadSkipMap(mapPath, entry.name);
  const bool haveMap = map.has_value();
  std::vector<Range> toRepair = map.value_or(std::vector<Range>{});
  int result = 0;
  std::unique_ptr<File> dst;
  // A finished destination (or a longer one) is judged by its status alone: it is not written,
  // so it need not be writable. Any other existing destination is opened (and locked) before
  // its length decides anything, and stays open through every reconnect: no other copy writes
  // it meanwhile.
  FsResult<FileStatus> existing = fs_.Status(destinationPath);
  const bool finishedLooking = existing.ok() && !existing.value.isDirectory() &&
                               existing.value.size >= entry.size && toRepair.empty();
  auto longer = [&](int64_t had) {
    Log("\r\n%s is longer than the source (%lld bytes, the source %lld), not copied\r\n",
        destinationPath.c_str(), static_cast<long long>(had), static_cast<long long>(entry.size));
    FileFailed(source, RESULT_WRITE_ERROR, "the destination is longer than the source");
    return 0;
  };
  if (finishedLooking) {
    if (existing.value.size > entry.size) return longer(existing.value.size);
    job_.filePerMille = 1000;
    job_.bytesDone += entry.size;
    host_.UpdateProgress(job_);
    Log("\"%s\"  %10llu bytes, %4llu mb, 100%% - allready exist\r\n", entry.name.c_str(),
        static_cast<unsigned long long>(entry.size),
        static_cast<unsigned long long>(entry.size) >> 20);
    if (haveMap) WriteSkipMap(mapPath, entry.name, {});  // a map left with nothing in it
    // Its length alone said it was done: asked to verify, its bytes say so too.
    if (job_.verify && job_.running) VerifyCopy(entry, source, destinationPath);
    return 0;
  }
  if (existing.ok()) {
    dst = OpenDestination(destinationPath, OpenMode::ReadWrite, source, result);
    if (!dst) return result;
    const int64_t had = dst->Length().value;
    if (had > entry.size) return longer(had);
  }
  if (!job_.running) return 0;

  skipMapPath_ = mapPath;
  struct ForgetMap {
    std::string& path;
    ~ForgetMap() { path.clear(); }
  } forgetMap{skipMapPath_};
  const FileTimes times{.creation = 0, .lastWrite = entry.times.lastWrite,
                        .lastAccess = entry.times.lastWrite};
  bool repaired = !haveMap;
  bool skippedNow = false;
  for (;;) {
    OpenSource src;
    int permanentError = 0;
    src.file = ConnectSource(source, permanentError);
    if (!src.file) {
      if (dst) dst->SetTimes(times);
      if (permanentError == 0) return RESULT_READ_ERROR;
      FileFailed(source, RESULT_READ_ERROR, ErrorText(permanentError).c_str());
      return 0;
    }
    if (!dst) {
      dst = OpenDestination(destinationPath, OpenMode::ReadWrite, source, result);
      if (!dst) return result;
    }
    int64_t length = dst->Length().value;
    result = 0;
    if (!repaired) {
      // Only what the destination holds can be repaired; ranges past its end are read anyway.
      std::vector<Range> inside;
      for (Range r : toRepair) {
        r.length = std::min(r.length, std::min(length, entry.size) - r.offset);
        if (r.length > 0) inside.push_back(r);
      }
      toRepair = std::move(inside);
      result = RepairSkipped(entry, src, *dst, toRepair);
      repaired = result == 0;
    }
    src.position = length;
    if (result == 0 && dst->Seek(length) != 0) {
      Log("\r\neror %d writing %s\r\n", 32, entry.name.c_str());
      result = RESULT_WRITE_ERROR;
    }
    if (result == 0 && src.file->Seek(length) != 0) result = RESULT_READ_ERROR;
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
      result = CopyChunk(entry, src, *dst, job_.bufferSize, bytes, handled);
      if (result == RESULT_CHUNK_SKIPPED) {
        // The zeros are what the file holds: the CRC covers them as written.
        skippedNow = true;
        job_.crcRegister = Crc32Update(job_.crcRegister, bytes, handled);
        length += static_cast<int64_t>(handled);
        ShowFileProgress(entry, base, length);
      }
      if (result != 0) break;
      job_.crcRegister = Crc32Update(job_.crcRegister, bytes, handled);
      length += static_cast<int64_t>(handled);
      ShowFileProgress(entry, base, length);
      if (!(src.position < entry.size && !src.atEnd && job_.running)) break;
    }

    ReleaseSource(src);
    FsResult<int64_t> written = dst->Length();
    const int64_t end = written.ok() ? written.value : length;
    if (result & RESULT_WRITE_ERROR) {
      dst->SetTimes(times);
      return result;
    }

    const bool incomplete = end < entry.size && !src.atEnd;
    if (job_.running && (incomplete || result != 0)) continue;  // reconnect and resume
    // Done only when the file holds the source's length, at the place it was written to.
    if (end > entry.size) {
      Log("\r\n%s is longer than the source (%lld bytes, the source %lld)\r\n",
          destinationPath.c_str(), static_cast<long long>(end), static_cast<long long>(entry.size));
      FileFailed(source, RESULT_WRITE_ERROR, "the destination is longer than the source");
      return 0;
    }
    if (!StillAtItsPath(*dst, destinationPath, source)) return 0;
    dst->SetTimes(times);
    if (result == 0 && (skippedNow || !toRepair.empty())) {
      notCopied_.push_back(source + " (skipped blocks are zeros, listed in " + mapPath + ")");
      job_.notCopied.push_back({source, destinationFolder, "skipped blocks are zeros"});
    }
    if (result == 0) Log("\r\n");
    // The CRC of the log covers only this run's bytes: a verify reads the whole of both.
    if (result == 0 && job_.verify && job_.running && !skippedNow && toRepair.empty()) {
      VerifyCopy(entry, source, destinationPath);
    }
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
    // A time-out or a lost connection says nothing about the data: it is reconnected, never
    // taken for an unreadable block.
    if (!job_.skipUnreadable || IsConnectionError(readError)) {
      handled = 0;
      Log("error %d reading %s", 32, entry.name.c_str());
      return RESULT_READ_ERROR;
    }
    // The map first: a copy broken off after the zeros must not take them for data.
    if (!skipMapPath_.empty() &&
        AddToSkipMap(skipMapPath_, entry.name, {source.position, static_cast<int64_t>(count)}) != 0) {
      handled = 0;
      Log("\r\neror %d writing %s\r\n", 32, SkipMapPathOf(entry.name).c_str());
      return RESULT_WRITE_ERROR;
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
