#include "lanorama/engine/FoundFile.h"

#include <new>

namespace lan::lanorama {

namespace {
constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;  // 100 ns ticks from 1601 to 1970
}

uint64_t FileTimeFromUnixNs(int64_t ns) {
  if (ns == 0) return 0;
  return kFileTimeOf1970 + static_cast<uint64_t>(ns / 100);
}

int64_t UnixSecondsFromFileTime(uint64_t filetime) {
  return static_cast<int64_t>(filetime / 10'000'000) - static_cast<int64_t>(kFileTimeOf1970 / 10'000'000);
}

void* RecordPool::Allocate(size_t bytes) {
  std::lock_guard lock(mutex_);
  if (blocks_.empty() || used_ + bytes > blockSizes_.back()) {
    // A record larger than a block gets a block of its own size: nothing is ever refused.
    const size_t size = bytes > kBlockSize ? bytes : kBlockSize;
    blocks_.push_back(std::unique_ptr<unsigned char[]>(new unsigned char[size]));
    blockSizes_.push_back(size);
    used_ = 0;
  }
  void* at = blocks_.back().get() + used_;
  used_ += bytes;
  return at;
}

void RecordPool::Clear() {
  std::lock_guard lock(mutex_);
  blocks_.clear();
  blockSizes_.clear();
  blocks_.push_back(std::unique_ptr<unsigned char[]>(new unsigned char[kBlockSize]));
  blockSizes_.push_back(kBlockSize);
  used_ = 0;
}

size_t RecordPool::BlockCount() const {
  std::lock_guard lock(mutex_);
  return blocks_.size();
}

size_t RecordPool::BytesInBlocks() const {
  std::lock_guard lock(mutex_);
  size_t total = 0;
  for (size_t s : blockSizes_) total += s;
  return total;
}

FoundFile* MakeFileRecord(RecordPool& pool, std::string_view path, uint64_t size, uint64_t modified) {
  const size_t bytes = sizeof(FoundFile) + path.size() + 1;
  auto* r = static_cast<FoundFile*>(pool.Allocate(bytes));
  r->size = size;
  r->icon = -1;
  r->commentOffset = 0;
  r->modified = modified;
  r->marked = 0;
  char* text = reinterpret_cast<char*>(r) + sizeof(FoundFile);
  std::memcpy(text, path.data(), path.size());
  text[path.size()] = '\0';
  return r;
}

FoundFile* MakeShareRecord(RecordPool& pool, std::string_view path, std::string_view comment) {
  const size_t bytes = sizeof(FoundFile) + path.size() + 1 + comment.size() + 1;
  auto* r = static_cast<FoundFile*>(pool.Allocate(bytes));
  r->size = 0;
  r->icon = -1;
  r->commentOffset = static_cast<uint16_t>(path.size() + 1);
  r->modified = 0;
  r->marked = 0;
  char* text = reinterpret_cast<char*>(r) + sizeof(FoundFile);
  std::memcpy(text, path.data(), path.size());
  text[path.size()] = '\0';
  std::memcpy(text + path.size() + 1, comment.data(), comment.size());
  text[path.size() + 1 + comment.size()] = '\0';
  return r;
}

}  // namespace lan::lanorama
