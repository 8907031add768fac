// Copy by parts: the file's header followed by its N-th piece, fresh or resumed (ReGet).

#include <algorithm>

#include "common/crc32/Crc32.h"
#include "common/paths/Paths.h"
#include "fetchwise/engine/CopyEngine.h"

namespace lan::fetchwise {

int CopyEngine::CopyPart(const CopyEntry& entry, const std::string& source,
                         const std::string& destinationFolder) {
  const PartSettings settings = host_.CurrentPartSettings();
  // 64-bit offsets: H + N x P cannot wrap for any 32-bit H, N and P.
  const int64_t header = settings.header;
  const int64_t partSize = settings.partSize;
  const int64_t number = settings.partNumber;
  const std::string destinationPath = JoinPath(destinationFolder, entry.name);
  fileDestinationFolder_ = destinationFolder;
  if (partSize == 0) {
    Log("\r\npart size 0 is not allowed, \"%s\" not copied\r\n", entry.name.c_str());
    partSizeRefused_ = true;  // the source ends here, without a summary
    return RESULT_WRITE_ERROR;
  }
  const int64_t start = header + (std::max<int64_t>(number, 1) - 1) * partSize;
  const int64_t end = std::min(header + std::max<int64_t>(number, 1) * partSize, entry.size);
  job_.totalBytes = std::max<int64_t>(end - start, 0);
  if (checker_) checker_->Seed(static_cast<uint32_t>(clock_.WallSeconds()));
  Log("part %u, size %u\r\n", settings.partNumber, settings.partSize);
  if (!job_.running) return 0;
  if (IsOwnSource(source, destinationPath, true)) return RESULT_WRITE_ERROR;

  auto showProgress = [&](int64_t length) {
    // Nothing yet while in the header; never more than the piece.
    const int64_t inPiece = std::clamp<int64_t>(length - header, 0, partSize);
    job_.filePerMille = static_cast<int>(inPiece * 1000 / partSize);
    job_.fileBytes = inPiece;
    job_.fileSize = partSize;
    job_.bytesDone = inPiece;
    host_.UpdateProgress(job_);
    Log("\"%s\"  %10llu bytes, %4llu mb, %3llu%%", entry.name.c_str(),
        static_cast<unsigned long long>(length), static_cast<unsigned long long>(length) / 1048576,
        static_cast<unsigned long long>(inPiece * 100 / partSize));
  };

  bool retry = false;
  int result = 0;
  // Opened once, after the source first opens, and kept through every reconnect: no other copy
  // writes the piece meanwhile.
  std::unique_ptr<File> dst;
  while (!(result & RESULT_WRITE_ERROR)) {
    OpenSource src;
    int permanentError = 0;
    src.file = ConnectSource(source, permanentError);
    if (!src.file) {
      if (permanentError == 0) return RESULT_READ_ERROR;
      FileFailed(source, RESULT_READ_ERROR, ErrorText(permanentError).c_str());
      return 0;
    }

    const bool append = settings.reget || retry;
    if (!dst) {
      dst = OpenDestination(destinationPath, append ? OpenMode::Append : OpenMode::Truncate, source,
                            result);
      if (!dst) return result;
    }
    int64_t length = dst->Length().value;
    // What the destination holds decides where the source resumes: inside the piece when it
    // holds more than the header, otherwise inside the header at its own length, so that a
    // broken header is completed rather than written twice.
    bool inHeader = !(append && length > header);
    if (!append) length = 0;
    src.position = inHeader ? length : length - header + start;
    if (!inHeader && src.position >= end) {
      // The destination already holds the whole piece, or more (an earlier run with a bigger
      // piece, or the whole file): nothing is left to read, and nothing past the piece is.
      dst->Close();
      showProgress(length);
      Log("\"%s\"  %10llu bytes, %4llu mb, 100%% - part allready complete\r\n", entry.name.c_str(),
          static_cast<unsigned long long>(length),
          static_cast<unsigned long long>(length) / 1048576);
      return 0;
    }
    result = src.file->Seek(src.position) == 0 ? 0 : RESULT_READ_ERROR;

    while (result == 0) {
      showProgress(length);
      size_t handled = 0;
      const unsigned char* bytes = nullptr;
      // What is left of the header or of the piece; never below nothing.
      const int64_t most = std::max<int64_t>(inHeader ? header - src.position : end - src.position, 0);
      result = CopyChunk(entry, src, *dst, std::min<int64_t>(most, job_.bufferSize), bytes,
                         handled);
      if (result != 0) {
        retry = true;
        break;
      }
      job_.crcRegister = Crc32Update(job_.crcRegister, bytes, handled);
      length += static_cast<int64_t>(handled);
      if (inHeader && (src.position >= header || src.atEnd)) {
        inHeader = false;
        if (!src.atEnd) {
          src.position = start;
          if (src.file->Seek(start) != 0) result = RESULT_READ_ERROR;
        }
      }
      showProgress(length);
      if (!(src.position < end && !src.atEnd && job_.running)) break;
    }

    if (result == 0 && src.position < end && !src.atEnd && job_.running) {
      retry = true;
      continue;
    }
    if (result == 0) {
      if (!StillAtItsPath(*dst, destinationPath, source)) return 0;
      Log("\r\n");
      return 0;
    }
    if (!job_.running) return result;
    if (result & RESULT_READ_ERROR) result = 0;  // reconnect and resume in append mode
  }
  return result;
}

}  // namespace lan::fetchwise
