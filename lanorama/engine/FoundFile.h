#pragma once
// One search result: a packed record of a fixed head and its texts, carved out of a pool.

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lan::lanorama {

#pragma pack(push, 1)
// The head, with no gaps, followed at once by the NUL-terminated `path` and, for a share
// record, the NUL-terminated `comment`. `size` is 64 bits (the head is 21 bytes, not 17), so a
// 5,000,000,000-byte film shows, sorts and fits the size limits as what it is.
struct FoundFile {
  uint64_t size;           // bytes; 0 in a share record
  int16_t icon;            // -1 until the view has resolved it
  uint16_t commentOffset;  // position of `comment` counted from `path`; 0 in a file record
  uint64_t modified;       // last write, FILETIME (100 ns since 1601, UTC); 0 in a share record
  uint8_t marked;          // bit 0 toggled by the view

  const char* path() const { return reinterpret_cast<const char*>(this) + sizeof(FoundFile); }
  // A file record's comment is its path.
  const char* comment() const { return path() + commentOffset; }
  bool isShare() const { return commentOffset != 0; }
};
#pragma pack(pop)
static_assert(sizeof(FoundFile) == 21, "the record head is packed");

// Converts file times between FILETIME and nanoseconds since 1970.
uint64_t FileTimeFromUnixNs(int64_t ns);
int64_t UnixSecondsFromFileTime(uint64_t filetime);

// Large blocks that records are carved from, one after another without alignment. Allocate is
// safe from every thread; records never move and live until Clear().
class RecordPool {
 public:
  static constexpr size_t kBlockSize = 524288;

  void* Allocate(size_t bytes);
  // Releases every block and starts a fresh one.
  void Clear();
  size_t BlockCount() const;
  size_t BytesInBlocks() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  std::vector<size_t> blockSizes_;
  size_t used_ = 0;  // in the current (last) block
};

// Makes records in a pool.
FoundFile* MakeFileRecord(RecordPool& pool, std::string_view path, uint64_t size, uint64_t modified);
FoundFile* MakeShareRecord(RecordPool& pool, std::string_view path, std::string_view comment);

}  // namespace lan::lanorama
