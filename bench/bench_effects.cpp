// The cost of effects: a frame tick of the full board with the largest burst
// in flight, beside the same board at rest.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "board/game_manager.hpp"
#include "board/templates.hpp"
#include "app/global.hpp"
#include "devtools/driver.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "progression/currency_manager.hpp"
#include "progression/explosion.hpp"
#include "progression/level_system.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kFlightFrames = 60;  // half a second of the flight, every particle alive

// A game on a throwaway data folder with four full columns that never merge.
class FullBoard {
 public:
  FullBoard() {
    eng::Log::SetConsole(false);
    std::string pattern = (fs::temp_directory_path() / "cascade_fx_bench_XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data()) ? pattern : "";
    d_.emplace(dir_, 1);
    const std::string col = ",1,2,1,2,1,2,1,2,1,2", types = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
    ok_ = d_->Start() && d_->SetBoard({col, col, col, col}, {types, types, types, types}, ",2,1", ",-1,-1") &&
          !d_->game()->endGame;
    if (ok_) d_->game()->lvlSys->Levels[0].XP = 1e9;
  }
  ~FullBoard() {
    d_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
    eng::Log::SetConsole(true);
  }
  bool ok() const { return ok_; }
  eng::Engine& engine() { return d_->engine(); }
  void Frames(int n) { d_->Frames(n); }

 private:
  std::string dir_;
  std::optional<cascade::Driver> d_;
  bool ok_ = false;
};

// The 2048's burst at the celebration spot, its particles bound for the score.
eng::GameObject* Burst2048(eng::Engine& e) {
  auto tmpl = cascade::Templates::Find("CardExplosion");
  if (!tmpl) return nullptr;
  auto* go = e.Instantiate(tmpl, {0, 0, 0});
  if (auto* ex = go->GetComponent<cascade::Explosion>()) ex->Explode({1, 0.8f, 0.2f, 1}, true);
  return go;
}

// A Diamond card's payout in the same frame: five diamonds from the board
// towards the score, on their rigid bodies.
void DiamondFlight() {
  auto* global = cascade::Global::instance.get();
  if (auto* currency = global ? global->currencyManager.get() : nullptr) currency->PayDiamondCard({-3.6f, 0, 0});
}

void BM_FrameFullBoardWith2048Flight(benchmark::State& state) {
  FullBoard b;
  if (!b.ok()) {
    state.SkipWithError("the board could not be set");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    eng::GameObject* burst = Burst2048(b.engine());
    DiamondFlight();
    b.Frames(36);  // thrown out; the pull has begun
    state.ResumeTiming();
    b.Frames(kFlightFrames);
    state.PauseTiming();
    if (burst) b.engine().Destroy(burst);
    b.Frames(1);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFlightFrames);
}
BENCHMARK(BM_FrameFullBoardWith2048Flight)->Unit(benchmark::kMillisecond);

// The same board, nothing moving: items/s of the two read as frames per second.
void BM_FrameFullBoardStill(benchmark::State& state) {
  FullBoard b;
  if (!b.ok()) {
    state.SkipWithError("the board could not be set");
    return;
  }
  for (auto _ : state) b.Frames(kFlightFrames);
  state.SetItemsProcessed(state.iterations() * kFlightFrames);
}
BENCHMARK(BM_FrameFullBoardStill)->Unit(benchmark::kMillisecond);

}  // namespace
