#pragma once
// CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320).
//
// The register is kept raw: start it at 0xFFFFFFFF, feed every chunk through Crc32Update, and
// report the inverted register (~reg). "123456789" gives 0xCBF43926.

#include <cstddef>
#include <cstdint>

namespace lan {

constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;

uint32_t Crc32Update(uint32_t reg, const void* bytes, size_t length);

// One-shot form: the finished (inverted) value.
inline uint32_t Crc32(const void* bytes, size_t length) {
  return ~Crc32Update(kCrc32Start, bytes, length);
}

}  // namespace lan
