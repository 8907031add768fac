// The result store under load: a header-click sort of 131,072 records by file name, merging
// 64 hosts of 2,048 records (the longest single hold of the exclusive lock), and the memory a
// million records take beside their own bytes.
//   build/bin/lanorama_store_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "lanorama/engine/Columns.h"
#include "lanorama/engine/ResultStore.h"

namespace {

using namespace lan::lanorama;

std::string RandomName(std::mt19937& rng) {
  static const char* words[] = {"Matrix", "Solaris", "Stalker", "_Best", "Фильм", "Concert", "the", "Live",
                                "Kino", "Zvezda", "1988", "part", "CD1", "Gruppa", "krovi", "Ёжик"};
  std::string name;
  for (int i = 0; i < 3; ++i) name += std::string(words[rng() % 16]) + (i < 2 ? " " : "");
  return name + " " + std::to_string(rng() % 1000) + ".avi";
}

void FillPaths(std::vector<std::string>& paths, size_t n) {
  std::mt19937 rng(1);
  paths.clear();
  for (size_t i = 0; i < n; ++i) {
    paths.push_back("\\\\HOST" + std::to_string(rng() % 64) + "\\Films\\Folder" + std::to_string(rng() % 500) +
                    "\\" + RandomName(rng));
  }
}

void BM_SortByFileName131072(benchmark::State& state) {
  std::vector<std::string> paths;
  FillPaths(paths, 131072);
  ResultStore store;
  store.ClearResults();
  std::vector<FoundFile*> records;
  for (const auto& p : paths) records.push_back(MakeFileRecord(store.pool(), p, p.size() * 1000, 0));
  store.MergeSorted(records);
  store.SetOrder(Order::Size);
  for (auto _ : state) {
    store.SortByColumn(COL_FILE_NAME);  // a click on another column: ascending by file name
    state.PauseTiming();
    store.SetOrder(Order::Size);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortByFileName131072)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_Merge64HostsOf2048(benchmark::State& state) {
  std::vector<std::string> paths;
  FillPaths(paths, 64 * 2048);
  double longest = 0;
  for (auto _ : state) {
    ResultStore store;
    store.ClearResults();
    store.SetOrder(Order::FileName);
    for (int host = 0; host < 64; ++host) {
      std::vector<FoundFile*> batch;
      for (int i = 0; i < 2048; ++i) {
        const auto& p = paths[static_cast<size_t>(host) * 2048 + static_cast<size_t>(i)];
        batch.push_back(MakeFileRecord(store.pool(), p, 1, 0));
      }
      const auto t0 = std::chrono::steady_clock::now();
      store.MergeSorted(std::move(batch));
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      longest = std::max(longest, ms);
    }
  }
  state.counters["longest_merge_ms"] = longest;  // an upper bound of the exclusive hold
}
BENCHMARK(BM_Merge64HostsOf2048)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemoryForAMillionRecords(benchmark::State& state) {
  for (auto _ : state) {
    ResultStore store;
    store.ClearResults();
    std::mt19937 rng(2);
    std::vector<FoundFile*> batch;
    size_t ownBytes = 0;
    for (int i = 0; i < 1'000'000; ++i) {
      std::string p = "\\\\HOST" + std::to_string(i % 64) + "\\Music\\" + RandomName(rng);
      ownBytes += sizeof(FoundFile) + p.size() + 1;
      batch.push_back(MakeFileRecord(store.pool(), p, 1, 0));
    }
    store.MergeSorted(std::move(batch));
    size_t indexBytes = 0;
    store.Read([&](const std::vector<FoundFile*>& index) { indexBytes = index.capacity() * sizeof(FoundFile*); });
    state.counters["records_MB"] = static_cast<double>(ownBytes) / 1e6;
    state.counters["pool_MB"] = static_cast<double>(store.pool().BytesInBlocks()) / 1e6;
    state.counters["index_MB"] = static_cast<double>(indexBytes) / 1e6;
    state.counters["pool_per_record_bytes"] = static_cast<double>(store.pool().BytesInBlocks()) / static_cast<double>(ownBytes);
  }
}
BENCHMARK(BM_MemoryForAMillionRecords)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
