#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/files/files.hpp"
#include "platform/store/preference_store.hpp"

// A merge writes and reads a few keys; this is that cost on a real file.
static void BM_PreferenceStoreSetGetInt(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "cascade_bench_XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temp folder");
    return;
  }
  {
    eng::PreferenceStore store;
    store.Open(eng::files::Join(dir, "prefs.db"));
    int i = 0;
    for (auto _ : state) {
      store.SetInt("CurrentScore", ++i);
      benchmark::DoNotOptimize(store.GetInt("CurrentScore"));
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PreferenceStoreSetGetInt);

// A thousand turns' writes (score, multiplier, the board and the deal as
// text), each followed by its frame, on a real disk: the longest frame shows
// whether a commit or a checkpoint ever stalls the game thread. Arg 1: the
// file store, which rewrites its whole file at each frame's commit.
static void BM_PreferenceStoreThousandTurns(benchmark::State& state) {
  const auto format = state.range(0) ? eng::PreferenceStore::Format::File : eng::PreferenceStore::Format::Sqlite;
  std::string dir = (std::filesystem::temp_directory_path() / "cascade_bench_XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temp folder");
    return;
  }
  std::vector<double> frames;
  {
    eng::Engine engine;
    eng::PreferenceStore store;
    store.Open(eng::files::Join(dir, eng::PreferenceStore::FileName(format)), format);
    const std::string board(600, '7');
    int turn = 0;
    for (auto _ : state) {
      for (int i = 0; i < 1000; ++i, ++turn) {
        auto t0 = std::chrono::steady_clock::now();
        store.SetInt("CurrentScore", turn * 16);
        store.SetFloat("Multiplier", 1.0f + static_cast<float>(turn % 7));
        store.SetString("Board", board + std::to_string(turn));
        store.SetString("Deck", std::to_string(turn) + ",2,1");
        store.SetInt("HighestValue", turn % 11);
        if (turn % 100 == 0) store.Save();  // the app going to the background now and then
        engine.Frame(1.0f / 120);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
    }
  }
  std::sort(frames.begin(), frames.end());
  if (!frames.empty()) {
    state.counters["max_ms"] = frames.back();
    state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PreferenceStoreThousandTurns)->ArgName("file")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
