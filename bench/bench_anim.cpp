#include <benchmark/benchmark.h>

#include "platform/core/engine.hpp"

// A busy board: every card bobs on a looping state while a tween moves it.
// This is one whole engine frame at that load.
static void BM_FrameWith300AnimatedTweenedObjects(benchmark::State& state) {
  eng::Engine e;
  for (int i = 0; i < 300; ++i) {
    auto* go = e.CreateObject("card");
    auto& anim = go->AddComponent<eng::Animator>();
    eng::AnimClip idle;
    idle.name = "idle";
    idle.duration = 1;
    idle.loop = true;
    idle.tracks = {{eng::AnimChannel::OffsetY, {{0, 0}, {0.5f, 0.1f}, {1, 0}}},
                   {eng::AnimChannel::Scale, {{0, 1}, {0.5f, 1.05f}, {1, 1}}},
                   {eng::AnimChannel::RotZ, {{0, -2}, {0.5f, 2}, {1, -2}}}};
    anim.AddState(idle);
    anim.SetDefaultState("idle");
    eng::tween::MoveLocal(go->transform(), {static_cast<float>(i % 20), static_cast<float>(i / 20), 0}, 2)
        .SetEase(eng::Ease::InOutQuad)
        .SetLoops(-1);
  }
  e.Frame(1.0f / 120);  // starts run once, outside the measure
  for (auto _ : state) e.Frame(1.0f / 120);
  state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_FrameWith300AnimatedTweenedObjects);
