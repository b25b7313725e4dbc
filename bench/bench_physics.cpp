#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/engine.hpp"
#include "platform/physics/physics2d.hpp"

namespace {

// A full board: 6 columns by 10 rows of unit cells, plus the card being dragged.
struct Board {
  eng::Engine e;
  eng::BoxCollider2D* card = nullptr;
  Board() {
    for (int row = 0; row < 10; ++row) {
      for (int col = 0; col < 6; ++col) {
        eng::GameObject* cell = e.CreateObject("cell");
        cell->layer = 1 + (row + col) % 2;
        cell->transform().localPosition = {col * 1.1f, row * 1.1f, 0};
        cell->AddComponent<eng::BoxCollider2D>();
      }
    }
    eng::GameObject* go = e.CreateObject("card");
    go->transform().localPosition = {2.5f, 4.9f, -1};
    card = &go->AddComponent<eng::BoxCollider2D>();
    go->AddComponent<eng::Rigidbody2D>();
  }
};

}  // namespace

// The drop test: which cell does the dragged card cover most?
static void BM_OverlapColliderFullBoard(benchmark::State& state) {
  Board board;
  eng::ContactFilter2D filter;
  filter.SetLayerMask(eng::LayerBit(1) | eng::LayerBit(2));
  std::vector<eng::Collider2D*> hits;
  hits.reserve(9);
  for (auto _ : state) {
    int n = board.e.physics().OverlapCollider(*board.card, filter, hits, 9);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_OverlapColliderFullBoard);

// Tap hit-testing on the same board.
static void BM_OverlapPointFullBoard(benchmark::State& state) {
  Board board;
  for (auto _ : state) benchmark::DoNotOptimize(board.e.physics().OverlapPoint({3.3f, 5.5f}));
}
BENCHMARK(BM_OverlapPointFullBoard);

// Per-frame contact pass with one moving card over the board.
static void BM_PhysicsStepFullBoard(benchmark::State& state) {
  Board board;
  float x = 0;
  for (auto _ : state) {
    x = x > 6 ? 0 : x + 0.05f;
    board.card->transform().localPosition.x = x;
    board.e.physics().Step(1 / 60.f);
  }
}
BENCHMARK(BM_PhysicsStepFullBoard);
