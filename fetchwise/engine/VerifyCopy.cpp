// Verify: the source and the copy read whole, their CRC-32 compared. The CRC a copy logs
// covers only the bytes of that run; this one covers the files.

#include <algorithm>
#include <climits>

#include "common/crc32/Crc32.h"
#include "fetchwise/engine/CopyEngine.h"

namespace lan::fetchwise {

CopyEngine::WholeRead CopyEngine::ReadWhole(std::unique_ptr<File> file, const std::string& name,
                                            const char* what, int64_t expected) {
  WholeRead whole;
  uint32_t reg = 0xFFFFFFFFu;
  // Through a reader of its own, so that Abort never waits for a silent server.
  ChunkReader reader(*file, 0, INT64_MAX, std::max<size_t>(buffer_.size(), 65536),
                     ChunkReader::kNetworkRead);
  int64_t lastShown = -1;
  for (;;) {
    ChunkReader::Chunk chunk = reader.Next([this] { return !job_.running; });
    if (chunk.stopped) {
      reader.Abandon(std::move(file));
      whole.stopped = true;
      return whole;
    }
    if (chunk.size != 0) reg = Crc32Update(reg, chunk.data, chunk.size);  // never a null start
    whole.length += static_cast<int64_t>(chunk.size);
    if (chunk.error != 0) {
      whole.error = chunk.error;
      return whole;
    }
    if (chunk.size == 0) break;
    const int64_t percent = expected <= 0 ? 100 : std::min<int64_t>(whole.length * 100 / expected, 100);
    if (percent != lastShown) {
      Log("\"%s\"  verifying %s %3d%%", name.c_str(), what, static_cast<int>(percent));
      lastShown = percent;
    }
  }
  whole.crc = ~reg;
  return whole;
}

void CopyEngine::VerifyCopy(const CopyEntry& entry, const std::string& source,
                            const std::string& destinationPath) {
  int permanentError = 0;
  std::unique_ptr<File> src = ConnectSource(source, permanentError);
  if (!src) {
    if (!job_.running) return;
    Log("\r\n%s not verified: the source cannot be read\r\n", source.c_str());
    FileFailed(source, RESULT_READ_ERROR, "not verified: the source cannot be read");
    return;
  }
  const WholeRead original = ReadWhole(std::move(src), entry.name, "source", entry.size);
  if (original.stopped) return;
  FsResult<std::unique_ptr<File>> dst = fs_.Open(destinationPath, OpenMode::Read);
  if (original.error != 0 || !dst.ok()) {
    const bool sourceFault = original.error != 0;
    const std::string why = std::string("not verified: ") +
                            (sourceFault ? "the source" : "the copy") + " cannot be read (" +
                            ErrorText(sourceFault ? original.error : dst.error) + ")";
    Log("\r\n%s %s\r\n", source.c_str(), why.c_str());
    FileFailed(source, RESULT_READ_ERROR, why.c_str());
    return;
  }
  const WholeRead copy = ReadWhole(std::move(dst.value), entry.name, "copy", entry.size);
  if (copy.stopped) return;
  if (copy.error != 0) {
    const std::string why = "not verified: the copy cannot be read (" + ErrorText(copy.error) + ")";
    Log("\r\n%s %s\r\n", destinationPath.c_str(), why.c_str());
    FileFailed(source, RESULT_READ_ERROR, why.c_str());
    return;
  }
  if (copy.crc != original.crc || copy.length != original.length) {
    Log("\r\n%s differs from the source: crc32 = 0x%08x, %lld bytes; the source 0x%08x, %lld bytes\r\n",
        destinationPath.c_str(), copy.crc, static_cast<long long>(copy.length), original.crc,
        static_cast<long long>(original.length));
    FileFailed(source, RESULT_READ_ERROR, "differs from the source (CRC-32)");
    return;
  }
  Log("\"%s\"  verified, crc32 = 0x%08x\r\n", entry.name.c_str(), copy.crc);
}

}  // namespace lan::fetchwise
