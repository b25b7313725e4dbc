#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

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
