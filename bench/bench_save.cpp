// Saving and loading a game with a full board, and one undo snapshot.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/game_manager.hpp"
#include "board/save_game_system.hpp"
#include "devtools/driver.hpp"

namespace {

struct Board {
  std::string dir;
  std::unique_ptr<cascade::Driver> driver;
  Board() {
    eng::Log::SetConsole(false);
    char tmpl[] = "/tmp/cascade-bench-save-XXXXXX";
    // mkdtemp fills in the X's in place, so the template has to be a writable array; dir keeps its
    // own copy of the result.
    dir = mkdtemp(tmpl);
    driver = std::make_unique<cascade::Driver>(dir, 1);
    // Ten cards a column, 1 and 2 alternating so that no neighbours are equal, with one type entry
    // for each card.
    const std::string column = ",1,2,1,2,1,2,1,2,1,2", types = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
    driver->Start();
    driver->SetBoard({column, column, column, column}, {types, types, types, types}, ",2,1", ",-1,-1");
  }
  ~Board() {
    // The driver goes first, so the game is torn down while its data folder still exists.
    driver.reset();
    std::filesystem::remove_all(dir);
    eng::Log::SetConsole(true);
  }
};

void BM_SaveAndLoadFullBoard(benchmark::State& state) {
  Board b;
  // Taken once, outside the loop, so only writing and reading are timed.
  cascade::MainSave save = b.driver->game()->Snapshot();
  for (auto _ : state) {
    cascade::SaveGameSystem::SaveGame(save, "MainSave");
    auto loaded = cascade::SaveGameSystem::LoadGame("MainSave");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_SaveAndLoadFullBoard)->Unit(benchmark::kMicrosecond);

void BM_UndoSnapshotFullBoard(benchmark::State& state) {
  Board b;
  for (auto _ : state) benchmark::DoNotOptimize(b.driver->game()->Snapshot());
}
BENCHMARK(BM_UndoSnapshotFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
