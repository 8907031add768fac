#include "common/crc32/Crc32.h"

#include <libdeflate.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lan {
namespace {

// The raw-register form of libdeflate's CRC, which keeps the register inverted between calls as
// zlib does. libdeflate itself picks a PCLMULQDQ path where the processor has one.
uint32_t LibraryCrc(uint32_t reg, const void* bytes, size_t length) {
  return ~libdeflate_crc32(~reg, bytes, length);
}

#if defined(__x86_64__)

// GCC 12 warns inside its own AVX-512 headers (an intrinsic's undefined upper half).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"

// Folding with carry-less multiplication over 512-bit registers (VPCLMULQDQ, AVX-512).
// The message is folded 256 bytes at a time into four accumulators, those into one 128-bit
// remainder R, and the CRC of R's 16 bytes (from a zero register) is the CRC of everything
// folded. Each fold constant pair is (x^(d+32) mod P, x^(d-32) mod P) for a fold distance of d
// bits, bit-reflected and shifted left by one, as the reflected polynomial needs.
constexpr uint64_t kFold2048Lo = 0x11542778a, kFold2048Hi = 0x1322d1430;
constexpr uint64_t kFold512Lo = 0x154442bd4, kFold512Hi = 0x1c6e41596;
constexpr uint64_t kFold128Lo = 0x1751997d0, kFold128Hi = 0x0ccaa009e;

__attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul,sse4.1")))
inline __m512i Fold512(__m512i acc, __m512i k, __m512i next) {
  __m512i lo = _mm512_clmulepi64_epi128(acc, k, 0x00);
  __m512i hi = _mm512_clmulepi64_epi128(acc, k, 0x11);
  return _mm512_ternarylogic_epi64(lo, hi, next, 0x96);  // lo ^ hi ^ next
}

__attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul,sse4.1")))
inline __m128i Fold128(__m128i acc, __m128i k, __m128i next) {
  __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
  __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

__attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul,sse4.1")))
uint32_t FoldingCrc(uint32_t reg, const unsigned char* p, size_t length) {
  // Needs length >= 256.
  const __m512i k2048 = _mm512_broadcast_i32x4(_mm_set_epi64x(kFold2048Hi, kFold2048Lo));
  const __m512i k512 = _mm512_broadcast_i32x4(_mm_set_epi64x(kFold512Hi, kFold512Lo));
  const __m128i k128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);

  __m512i a0 = _mm512_loadu_si512(p);
  __m512i a1 = _mm512_loadu_si512(p + 64);
  __m512i a2 = _mm512_loadu_si512(p + 128);
  __m512i a3 = _mm512_loadu_si512(p + 192);
  a0 = _mm512_xor_si512(a0, _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(reg))));
  p += 256;
  length -= 256;
  while (length >= 256) {
    a0 = Fold512(a0, k2048, _mm512_loadu_si512(p));
    a1 = Fold512(a1, k2048, _mm512_loadu_si512(p + 64));
    a2 = Fold512(a2, k2048, _mm512_loadu_si512(p + 128));
    a3 = Fold512(a3, k2048, _mm512_loadu_si512(p + 192));
    p += 256;
    length -= 256;
  }
  a1 = Fold512(a0, k512, a1);
  a2 = Fold512(a1, k512, a2);
  a3 = Fold512(a2, k512, a3);

  __m128i r = _mm512_extracti32x4_epi32(a3, 0);
  r = Fold128(r, k128, _mm512_extracti32x4_epi32(a3, 1));
  r = Fold128(r, k128, _mm512_extracti32x4_epi32(a3, 2));
  r = Fold128(r, k128, _mm512_extracti32x4_epi32(a3, 3));
  while (length >= 16) {
    r = Fold128(r, k128, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    p += 16;
    length -= 16;
  }
  alignas(16) unsigned char remainder[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(remainder), r);
  uint32_t out = LibraryCrc(0, remainder, sizeof remainder);
  return LibraryCrc(out, p, length);
}

bool HaveWideClmul() {
  static const bool have = __builtin_cpu_supports("avx512f") &&
                           __builtin_cpu_supports("avx512vl") &&
                           __builtin_cpu_supports("vpclmulqdq");
  return have;
}

#pragma GCC diagnostic pop

#endif

}  // namespace

uint32_t Crc32Update(uint32_t reg, const void* bytes, size_t length) {
#if defined(__x86_64__)
  if (length >= 512 && HaveWideClmul()) {
    return FoldingCrc(reg, static_cast<const unsigned char*>(bytes), length);
  }
#endif
  return LibraryCrc(reg, bytes, length);
}

}  // namespace lan
