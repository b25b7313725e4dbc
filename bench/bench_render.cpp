#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "platform/backends/sdl/offscreen.hpp"
#include "platform/backends/sdl/sdl_backend.hpp"
#include "platform/render/damage.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/frame_builder.hpp"
#include "platform/render/renderers.hpp"
#include "platform/ui/gradient_background.hpp"
#include "scenes/game_assets.hpp"

namespace {

// A busy board: four columns of fifteen cards, each a tinted body, a border
// and its number, over a radial gradient.
struct Board {
  eng::Engine e;
  std::vector<eng::Transform*> cards;
  Board() {
    eng::Log::SetConsole(false);
    cascade::RegisterGameAssets(e);
    auto* cam = e.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<eng::Camera>().orthographicSize = 9.6f;
    auto& g = e.CreateObject("bg")->AddComponent<eng::GradientBackground>();
    g.type = eng::GradientType::Radial;
    g.colors = {{0.2f, 0.3f, 0.6f, 1}, {0.05f, 0.05f, 0.15f, 1}};
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 15; ++row) {
        auto* card = e.CreateObject("card");
        card->transform().SetPosition({-3.9f + 2.6f * static_cast<float>(col), 7.0f - 0.7f * static_cast<float>(row), 0});
        auto& body = card->AddComponent<eng::SpriteRenderer>();
        body.sprite = "CardBody";
        body.size = {2.4f, 3.0f};
        body.color = {0.9f, 0.4f + 0.03f * static_cast<float>(row), 0.2f, 1};
        body.sortingOrder = row * 3;
        auto& border = card->AddComponent<eng::SpriteRenderer>();
        border.sprite = "CardBorder";
        border.size = {2.4f, 3.0f};
        border.sortingOrder = row * 3 + 1;
        auto* label = e.CreateObject("number", &card->transform());
        label->transform().localPosition = {0, 1.1f, 0};
        auto& text = label->AddComponent<eng::TextMesh>();
        text.text = std::to_string(2 << ((row + col) % 11));
        text.fontSize = 0.6f;
        text.sortingOrder = row * 3 + 2;
        cards.push_back(&card->transform());
      }
  }
};

// Every frame drawn in full, as if something moved. The direct path is
// today's drawing before prescaling, kept for the ratio.
void RenderBoard(benchmark::State& state, eng::sdl::DrawPath path, int w = 1080, int h = 1920) {
  Board b;
  eng::sdl::OffscreenTarget target(w, h, path);
  target.Render(b.e);  // sprites painted, text rasterised
  for (auto _ : state) target.Redraw(b.e);
}
void BM_RenderBoardFrame(benchmark::State& state) { RenderBoard(state, eng::sdl::DrawPath::Prescaled); }
void BM_RenderBoardFrameDirect(benchmark::State& state) { RenderBoard(state, eng::sdl::DrawPath::Direct); }
// The same at a tablet's 1536 x 2048.
void BM_RenderBoardFrameTablet(benchmark::State& state) { RenderBoard(state, eng::sdl::DrawPath::Prescaled, 1536, 2048); }
BENCHMARK(BM_RenderBoardFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderBoardFrameTablet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderBoardFrameDirect)->Unit(benchmark::kMillisecond);

// Nothing moved: the frame is built and compared, not drawn.
void BM_RenderBoardFrameAtRest(benchmark::State& state) {
  Board b;
  eng::sdl::OffscreenTarget target(1080, 1920);
  target.Render(b.e);
  for (auto _ : state) target.Render(b.e);
}
BENCHMARK(BM_RenderBoardFrameAtRest)->Unit(benchmark::kMicrosecond);

// The draw list alone, as the headless screen makes it: no pixels.
void BM_BuildBoardFrame(benchmark::State& state) {
  Board b;
  eng::FrameRecord frame;
  eng::BuildFrame(b.e, frame);  // text laid out once
  for (auto _ : state) eng::BuildFrame(b.e, frame);
  state.counters["items"] = static_cast<double>(frame.items.size());
}
BENCHMARK(BM_BuildBoardFrame)->Unit(benchmark::kMicrosecond);

// Cards in motion (moved and popping in scale): no text is rasterised anew
// once its few size steps are cached.
void RenderBoardMoving(benchmark::State& state, eng::sdl::DrawPath path) {
  Board b;
  eng::sdl::OffscreenTarget target(1080, 1920, path);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (std::size_t i = 0; i < b.cards.size(); i += 7) {
      b.cards[i]->visual.offset = {0.01f * static_cast<float>(frame % 50), 0, 0};
      float s = 1 + 0.1f * static_cast<float>(frame % 10) / 10.0f;
      b.cards[i]->visual.scale = {s, s, 1};
    }
    target.Render(b.e);
  }
}
void BM_RenderBoardFrameMoving(benchmark::State& state) { RenderBoardMoving(state, eng::sdl::DrawPath::Prescaled); }
void BM_RenderBoardFrameMovingDirect(benchmark::State& state) { RenderBoardMoving(state, eng::sdl::DrawPath::Direct); }
BENCHMARK(BM_RenderBoardFrameMoving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderBoardFrameMovingDirect)->Unit(benchmark::kMillisecond);

// One card sliding over the busy board in a hidden window at the size a
// player gets, presented each frame: drawn whole, or only what changed into
// the kept frame. Needs a display (xvfb-run).
void RenderWindowOneMoving(benchmark::State& state, bool partial) {
  if (!eng::sdl::SdlBackend::DisplayAvailable()) return state.SkipWithError("no display");
  Board b;
  eng::sdl::SdlBackend window;
  eng::sdl::SdlBackend::Options o;
  o.width = 540;
  o.height = 960;
  o.hidden = true;
  o.vsync = false;
  if (!window.Open(o)) return state.SkipWithError("no window");
  eng::sdl::Renderer& r = *window.renderer();
  r.SetPartialRedraw(partial);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r.target(), &w, &h);
  b.e.screenSize = {static_cast<float>(w), static_cast<float>(h)};
  int frame = 0;
  double redrawn = 0;
  for (auto _ : state) {
    b.cards[20]->visual.offset = {0.02f * static_cast<float>(++frame % 100), 0, 0};
    r.DrawFrame(b.e);
    SDL_RenderPresent(r.target());
    redrawn += r.lastCost().redrawn;
  }
  state.counters["redrawn"] = redrawn / static_cast<double>(std::max(1, frame));
}
void BM_RenderWindowOneMovingWhole(benchmark::State& state) { RenderWindowOneMoving(state, false); }
void BM_RenderWindowOneMovingPartial(benchmark::State& state) { RenderWindowOneMoving(state, true); }
BENCHMARK(BM_RenderWindowOneMovingWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWindowOneMovingPartial)->Unit(benchmark::kMillisecond);

// Matching a frame's list against the last one's, one card moved: the
// partial redraw's own cost on the CPU.
void BM_FindDamageOneMoved(benchmark::State& state) {
  Board b;
  b.e.screenSize = {1080, 1920};
  eng::FrameRecord last, next;
  eng::BuildFrame(b.e, last);
  b.cards[20]->visual.offset = {0.3f, 0, 0};
  eng::BuildFrame(b.e, next);
  std::vector<eng::IRect> lastBounds, nextBounds;
  for (const eng::DrawItem& d : last.items) lastBounds.push_back(eng::ItemBounds(d, 1920));
  const auto bounds = [&](std::size_t j) { return eng::ItemBounds(next.items[j], 1920); };
  for (auto _ : state)
    benchmark::DoNotOptimize(eng::FindDamage(last, lastBounds, {}, next, {}, bounds, nextBounds));
  state.counters["items"] = static_cast<double>(next.items.size());
}
BENCHMARK(BM_FindDamageOneMoved)->Unit(benchmark::kMicrosecond);

}  // namespace
