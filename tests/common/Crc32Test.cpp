#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "common/crc32/Crc32.h"

namespace lan {
namespace {

TEST(Crc32, KnownVectors) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32("", 0), 0u);
  EXPECT_EQ(Crc32Update(kCrc32Start, "", 0), kCrc32Start) << "no bytes leave the register alone";
  EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

TEST(Crc32, ChunkedEqualsOneShotAndZlibOnOddLengths) {
  std::mt19937 rng(12345);
  // Around the lengths where the carry-less multiplication paths start and where their blocks end.
  for (size_t length : {1u, 3u, 15u, 63u, 255u, 511u, 512u, 527u, 767u, 768u, 1023u, 4097u, 65537u, 1048579u}) {
    std::vector<unsigned char> data(length);
    for (auto& b : data) b = static_cast<unsigned char>(rng());
    const uint32_t zlibCrc = static_cast<uint32_t>(::crc32(0L, data.data(), static_cast<uInt>(length)));
    EXPECT_EQ(Crc32(data.data(), length), zlibCrc) << length;

    // Odd chunk sizes and misaligned starts, as the copy loop feeds it.
    uint32_t reg = kCrc32Start;
    size_t at = 0, step = 1;
    while (at < length) {
      size_t n = std::min(step, length - at);
      reg = Crc32Update(reg, data.data() + at, n);
      at += n;
      step = step * 3 + 1;
    }
    EXPECT_EQ(~reg, zlibCrc) << length;
  }
}

}  // namespace
}  // namespace lan
