// One engine frame with a few hundred objects: frame ticks, routines and tweens.
#include <benchmark/benchmark.h>

#include "platform/core/engine.hpp"
#include "platform/tween/tween.hpp"

namespace {

// Each object carries both kinds of load: Update moves it every frame, while the routine mostly
// waits. At 1/120 s a frame, 0.05 s spans about six frames.
class Ticker : public eng::Component {
 public:
  void Start() override { StartRoutine(Loop()); }
  void Update() override { transform().localPosition.x += eng::time().deltaTime; }
  eng::Routine Loop() {
    for (;;) {
      ++ticks;
      co_await eng::NextFrame{};
      co_await eng::Seconds{0.05f};
    }
  }
  int ticks = 0;
};

void BM_EngineFrame(benchmark::State& state) {
  eng::Log::SetConsole(false);
  eng::Engine e;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* go = e.CreateObject("o" + std::to_string(i));
    go->AddComponent<Ticker>();
    // Endless loops keep every tween running however many iterations are measured; a single 0.5 s
    // pass would be over after 60 frames.
    eng::tween::Scale(go->transform(), {1.2f, 1.2f, 1}, 0.5f).SetLoops(-1);
  }
  // The first frame runs each Start, which launches the routines, so that cost stays unmeasured.
  e.Frame(1 / 120.0f);
  for (auto _ : state) e.Frame(1 / 120.0f);
  state.SetItemsProcessed(state.iterations());
  state.counters["objects"] = n;
}
BENCHMARK(BM_EngineFrame)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
