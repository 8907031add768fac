// CRC-32 throughput of Crc32Update beside ISA-L's crc32_gzip_refl called directly and zlib's
// crc32, on the same buffers in one run.
//   build/bin/crc32_bench --benchmark_min_time=0.5

#include <benchmark/benchmark.h>
#include <isa-l/crc.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "common/crc32/Crc32.h"

namespace {

const std::vector<unsigned char>& Buffer(size_t size) {
  static std::vector<unsigned char> data = [] {
    std::vector<unsigned char> d(16 << 20);
    std::mt19937 rng(7);
    for (auto& b : d) b = static_cast<unsigned char>(rng());
    return d;
  }();
  (void)size;
  return data;
}

void BM_Crc32Update(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const auto& data = Buffer(size);
  uint32_t reg = lan::kCrc32Start;
  for (auto _ : state) {
    reg = lan::Crc32Update(reg, data.data(), size);
    benchmark::DoNotOptimize(reg);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_IsalCrc32(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const auto& data = Buffer(size);
  uint32_t crc = 0;
  for (auto _ : state) {
    crc = crc32_gzip_refl(crc, data.data(), size);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_ZlibCrc32(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const auto& data = Buffer(size);
  uLong crc = 0;
  for (auto _ : state) {
    crc = ::crc32(crc, data.data(), static_cast<uInt>(size));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// 64 KiB: a small copy chunk; 1 MiB: the copiers' default buffer; 10 MiB: the checking buffer.
BENCHMARK(BM_Crc32Update)->Arg(64 << 10)->Arg(1 << 20)->Arg(10 << 20);
BENCHMARK(BM_IsalCrc32)->Arg(64 << 10)->Arg(1 << 20)->Arg(10 << 20);
BENCHMARK(BM_ZlibCrc32)->Arg(64 << 10)->Arg(1 << 20)->Arg(10 << 20);

}  // namespace

BENCHMARK_MAIN();
