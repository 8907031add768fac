// The result list's filter as the user types, over 200,000 results in a table view: the first
// word (every name folded once), a keystroke that narrows, one that starts afresh, taking the
// filter away, and a refresh of the search while a filter holds.
//   build/bin/lanorama_filter_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <memory>
#include <random>

#include "lanorama/engine/Columns.h"
#include "lanorama/engine/ResultStore.h"
#include "lanorama/engine/Scheme.h"
#include "lanorama/ui/ResultListModel.h"

namespace {

using namespace lan::lanorama;

constexpr size_t kRows = 200'000;

std::string RandomFilmName(std::mt19937& rng) {
  static const char* words[] = {"Matrix", "Solaris", "Stalker", "_Best", "Фильм", "Concert", "the", "Live",
                                "Kino", "Zvezda", "1988", "part", "CD1", "Gruppa", "krovi", "Ёжик"};
  std::string name;
  for (int i = 0; i < 3; ++i) name += std::string(words[rng() % 16]) + (i < 2 ? " " : "");
  return name + " " + std::to_string(rng() % 1000) + ".avi";
}

struct FilledList {
  ResultStore store;
  ResultListModel model{store};
  QTableView view;

  FilledList() {
    store.ClearResults();
    store.SetOrder(Order::FileName);
    std::mt19937 rng(1);
    std::vector<FoundFile*> batch;
    for (size_t i = 0; i < kRows; ++i) {
      const std::string path = "\\\\HOST" + std::to_string(rng() % 64) + "\\Films\\Folder" +
                               std::to_string(rng() % 500) + "\\" + RandomFilmName(rng);
      batch.push_back(MakeFileRecord(store.pool(), path, 700'000'000, 0));
    }
    store.MergeSorted(std::move(batch));
    model.SetColumns(ColumnSetFor(LIST_FILES));
    view.setModel(&model);
    view.resize(900, 600);
    model.Publish();
  }
};

FilledList& List() {
  static FilledList list;
  return list;
}

void Report(benchmark::State& state, const FilledList& list) {
  state.counters["shown"] = static_cast<double>(list.model.shownRows());
  state.counters["found"] = static_cast<double>(list.model.foundRows());
}

// The first word typed: every name is folded (and kept), then matched.
void BM_FirstWordFoldsEveryName(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<FilledList>();
    state.ResumeTiming();
    list->model.SetFilter("k");
    benchmark::DoNotOptimize(list->model.shownRows());
    state.PauseTiming();
    Report(state, *list);
    list.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstWordFoldsEveryName)->Unit(benchmark::kMillisecond)->Iterations(3);

// A keystroke that is no narrowing (a word replaced): every row is looked at again.
void BM_KeystrokeOverEveryRow(benchmark::State& state) {
  FilledList& list = List();
  list.model.SetFilter("kino");
  bool flip = false;
  for (auto _ : state) {
    list.model.SetFilter((flip = !flip) ? "фильм" : "kino");
    benchmark::DoNotOptimize(list.model.shownRows());
  }
  Report(state, list);
}
BENCHMARK(BM_KeystrokeOverEveryRow)->Unit(benchmark::kMillisecond);

// Typing on: each keystroke looks only at the rows the last one showed.
void BM_KeystrokeThatNarrows(benchmark::State& state) {
  FilledList& list = List();
  for (auto _ : state) {
    state.PauseTiming();
    list.model.SetFilter("s");
    state.ResumeTiming();
    list.model.SetFilter("so");
    benchmark::DoNotOptimize(list.model.shownRows());
  }
  Report(state, list);
}
BENCHMARK(BM_KeystrokeThatNarrows)->Unit(benchmark::kMillisecond);

void BM_FilterTakenAway(benchmark::State& state) {
  FilledList& list = List();
  for (auto _ : state) {
    state.PauseTiming();
    list.model.SetFilter("kino");
    state.ResumeTiming();
    list.model.SetFilter("");
    benchmark::DoNotOptimize(list.model.shownRows());
  }
  Report(state, list);
}
BENCHMARK(BM_FilterTakenAway)->Unit(benchmark::kMillisecond);

// A refresh every 500 ms of a running search: without a filter, and with one.
void BM_RefreshOf200000(benchmark::State& state) {
  FilledList& list = List();
  list.model.SetFilter(state.range(0) != 0 ? "kino" : "");
  for (auto _ : state) {
    list.model.Publish();
    benchmark::DoNotOptimize(list.model.shownRows());
  }
  Report(state, list);
}
BENCHMARK(BM_RefreshOf200000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
