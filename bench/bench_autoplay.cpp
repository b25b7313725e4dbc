// Headless play against the clock: a hundred games of autoplay as the command
// line plays them (each a new player's), in game seconds per wall second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "devtools/autoplay.hpp"
#include "platform/core/log.hpp"

namespace {

void BM_AutoplayHundredGames(benchmark::State& state) {
  eng::Log::SetConsole(false);
  cascade::AutoplayOptions o;
  o.games = 100;
  o.newPlayerEachGame = true;
  double gameSeconds = 0, wallSeconds = 0, moves = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto games = cascade::Autoplay(o, nullptr);
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (const auto& g : games) {
      gameSeconds += g.seconds;
      moves += g.moves;
    }
  }
  state.counters["x_real_time"] = gameSeconds / wallSeconds;
  state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
  state.counters["moves"] = benchmark::Counter(moves, benchmark::Counter::kAvgIterations);
  eng::Log::SetConsole(true);
}
BENCHMARK(BM_AutoplayHundredGames)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
