// The prescaled drawing path (with its composed card faces) against the
// direct one it replaces, and redrawing only what changed against redrawing
// every frame whole, on the real game's full board: what a player sees must
// not change.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devtools/driver.hpp"
#include "platform/backends/sdl/offscreen.hpp"
#include "platform/backends/sdl/sdl_backend.hpp"
#include "test_support.hpp"

using namespace cascade;

namespace {

constexpr int W = 1080, H = 1920;

// Mean absolute channel difference, in 1/255 steps.
double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 255;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += static_cast<std::uint64_t>(std::abs(a[i] - b[i]));
  return static_cast<double>(sum) / static_cast<double>(a.size());
}

std::vector<std::uint8_t> Draw(eng::Engine& e, eng::sdl::DrawPath path, std::size_t cacheBytes = 0) {
  eng::sdl::OffscreenTarget target(W, H, path);
  if (cacheBytes) target.renderer()->SetCacheBytes(cacheBytes);
  target.Render(e);
  return target.Pixels();
}

// Draws the frame twice, as a game at rest does: the second composes the faces.
std::vector<std::uint8_t> DrawSettled(eng::sdl::OffscreenTarget& target, eng::Engine& e) {
  target.Redraw(e);
  target.Redraw(e);
  return target.Pixels();
}

// Pixels that differ by more than a rounding step: a part left unredrawn
// shows here even where the mean hides it.
std::size_t DifferingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return a.size() + b.size();
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(a[i + c] - b[i + c]) > 24) {
        ++n;
        break;
      }
  return n;
}

class RenderPaths : public ::testing::Test {
 protected:
  testsupport::QuietLog quiet;
  testsupport::TempDir dir{"cascade-paths"};
  std::unique_ptr<Driver> d;

  void SetUp() override {
    d = std::make_unique<Driver>(dir.path(), 3);
    d->SetScreenSize(W, H);
    ASSERT_TRUE(d->Start());
  }
  void FullBoard() {
    // Every column full, mixed values and types: cards cover cards.
    const std::vector<std::string> cols{",10,9,8,7,6,5,4,3,2,1", ",1,2,3,4,5,6,7,8,9,10", ",5,6,4,7,3,8,2,9,1,10",
                                        ",9,1,10,2,9,3,8,4,7,5"};
    const std::string plain = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
    const std::vector<std::string> types{",-1,-1,2,-1,-1,2,-1,-1,-1,-1", plain, plain, plain};
    ASSERT_TRUE(d->SetBoard(cols, types, ",3,2", ",-1,-1"));
  }
  void PartialMatchesWhole(bool software);
};

}  // namespace

TEST_F(RenderPaths, AFullBoardLooksTheSameInThreeThemes) {
  FullBoard();
  // One target across the themes: faces of the theme before must not be reused.
  eng::sdl::OffscreenTarget target(W, H);
  std::uint64_t composed = 0;
  for (const std::string uid : {"1d9f3c0a2b4e6f80", "8dc3aa17ecc5807", "8dca431df957507"}) {
    ASSERT_TRUE(d->SelectTheme(uid));
    d->Seconds(1);
    std::vector<std::uint8_t> direct = Draw(d->engine(), eng::sdl::DrawPath::Direct);
    std::vector<std::uint8_t> prescaled = DrawSettled(target, d->engine());
    EXPECT_LT(MeanDifference(direct, prescaled), 1.0) << "theme " << uid;
    // Cards that look alike share a face: one for each value and type shown.
    EXPECT_GE(target.renderer()->facesComposed() - composed, 11u) << "theme " << uid;
    composed = target.renderer()->facesComposed();
  }
}

TEST_F(RenderPaths, AMergeRedrawsTheCardsWhoseNumberChanged) {
  ASSERT_TRUE(d->SetBoard({",5,4,3", ",1,2", ",7", ",9,8"}, {",-1,-1,-1", ",-1,-1", ",-1", ",-1,-1"}, ",3,2",
                          ",-1,-1"));
  eng::sdl::OffscreenTarget target(W, H);
  DrawSettled(target, d->engine());
  ASSERT_NE(target.renderer()->lastFrame().FindText("8"), nullptr);
  ASSERT_TRUE(d->Drag(0));
  // Through the chain's animations (cards growing, faces in parts), then at rest.
  for (int step = 0; step < 6; ++step) {
    d->Frames(12);
    std::vector<std::uint8_t> direct = Draw(d->engine(), eng::sdl::DrawPath::Direct);
    EXPECT_LT(MeanDifference(direct, DrawSettled(target, d->engine())), 1.0) << "step " << step;
  }
  ASSERT_TRUE(d->Settle());
  std::vector<std::uint8_t> direct = Draw(d->engine(), eng::sdl::DrawPath::Direct);
  EXPECT_LT(MeanDifference(direct, DrawSettled(target, d->engine())), 1.0);
  // 8 on 8, then 16 and 32 up the column: one card of 64 where three were.
  EXPECT_NE(target.renderer()->lastFrame().FindText("64"), nullptr);
  EXPECT_EQ(target.renderer()->lastFrame().FindText("32"), nullptr);
}

TEST_F(RenderPaths, ACardWhoseNumberChangesButNotItsColourGetsItsOwnFace) {
  // A lone 2; then the same frame with its number made 4 and every colour kept
  // (as a theme whose cards share one colour would draw it).
  ASSERT_TRUE(d->SetBoard({",1", "", "", ""}, {",-1", "", "", ""}, ",3,2", ",-1,-1"));
  eng::sdl::OffscreenTarget target(W, H);
  DrawSettled(target, d->engine());
  eng::FrameRecord frame = target.renderer()->lastFrame();
  int renumbered = 0;
  for (eng::DrawItem& item : frame.items)
    if (item.kind == eng::DrawKind::Text && item.layer == eng::DrawLayer::World && item.text == "2") {
      item.text = "4";
      ++renumbered;
    }
  ASSERT_EQ(renumbered, 1);
  const std::uint64_t composed = target.renderer()->facesComposed();
  target.renderer()->Execute(frame);
  target.renderer()->Execute(frame);
  EXPECT_GT(target.renderer()->facesComposed(), composed);
  // Pixel for pixel what a target that never saw the 2 draws.
  eng::sdl::OffscreenTarget fresh(W, H);
  fresh.renderer()->Execute(frame);
  fresh.renderer()->Execute(frame);
  EXPECT_EQ(MeanDifference(fresh.Pixels(), target.Pixels()), 0.0);
}

TEST_F(RenderPaths, ACacheAtItsByteCapEvictsAndStillDrawsTheSame) {
  FullBoard();
  // A first frame draws cards in parts, the next ones as faces.
  eng::sdl::OffscreenTarget roomyTarget(W, H);
  roomyTarget.Redraw(d->engine());
  const std::vector<std::uint8_t> parts = roomyTarget.Pixels();
  std::vector<std::uint8_t> roomy = DrawSettled(roomyTarget, d->engine());
  const std::size_t faces = roomyTarget.renderer()->faceBytes();
  ASSERT_GT(faces, 0u);
  // Well under one frame's textures; then room for some of the faces only.
  for (const std::size_t cap : {std::size_t{2} << 20, faces + (faces / 2)}) {
    eng::sdl::OffscreenTarget target(W, H);
    target.renderer()->SetCacheBytes(cap);
    for (int i = 0; i < 3; ++i) {
      target.Redraw(d->engine());
      EXPECT_LE(target.renderer()->cachedBytes(), cap) << "cap " << cap;
      EXPECT_LE(target.renderer()->faceBytes(), cap / 2) << "cap " << cap;
      EXPECT_LT(MeanDifference(i == 0 ? parts : roomy, target.Pixels()), 0.01) << "cap " << cap << ", frame " << i;
    }
    EXPECT_GT(target.renderer()->evictions(), 0u) << "cap " << cap;
    EXPECT_GT(target.renderer()->facesComposed(), 0u) << "cap " << cap;
  }
}

// The textures a full board draws with fit the default budget at a phone's
// and a tablet's size: once settled, a frame drawn again makes and evicts
// nothing (a budget below one frame remakes half the faces every frame).
TEST_F(RenderPaths, TheDefaultBudgetHoldsAFullBoardsTextures) {
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1536, 2048}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    d->SetScreenSize(static_cast<float>(w), static_cast<float>(h));
    FullBoard();
    eng::sdl::OffscreenTarget target(w, h);
    for (int i = 0; i < 3; ++i) target.Redraw(d->engine());
    const std::uint64_t evicted = target.renderer()->evictions();
    target.Redraw(d->engine());
    EXPECT_EQ(target.renderer()->lastCost().uploads, 0);
    EXPECT_EQ(target.renderer()->evictions(), evicted);
    EXPECT_LE(target.renderer()->cachedBytes(), target.renderer()->cacheBytes());
  }
}

TEST_F(RenderPaths, AnUnchangedFrameIsNotDrawnAgainButAMoveIs) {
  FullBoard();
  eng::sdl::OffscreenTarget target(W, H);
  target.Render(d->engine());
  std::vector<std::uint8_t> before = target.Pixels();
  EXPECT_FALSE(target.renderer()->DrawFrame(d->engine()));
  ASSERT_TRUE(d->SetBoard({",1", "", "", ""}, {",-1", "", "", ""}, ",3,2", ",-1,-1"));
  EXPECT_TRUE(target.renderer()->DrawFrame(d->engine()));
  EXPECT_GT(MeanDifference(before, target.Pixels()), 0.0);
}

// In the window a player gets: one renderer redraws what changed (into the
// frame it keeps, onto the back buffer where a present keeps that, or onto
// the software renderer's window surface) and presents; the other draws every
// frame whole into a texture of the same renderer; both read back after each.
// Read after the present, the window surface shows it was kept and that no
// change was missed.
TEST_F(RenderPaths, RedrawingWhatChangedMatchesAWholeRedrawThroughAChainAndAPopup) {
  if (!eng::sdl::SdlBackend::DisplayAvailable()) GTEST_SKIP() << "no display";
  for (const char* forced : {"opengl", "software"}) {
    SCOPED_TRACE(forced);
    testsupport::EnvVar env("CASCADE_RENDERER", forced);
    PartialMatchesWhole(std::string(forced) == "software");
  }
}

void RenderPaths::PartialMatchesWhole(bool software) {
  constexpr int w = 540, h = 960;
  eng::sdl::SdlBackend window;
  eng::sdl::SdlBackend::Options o;
  o.width = w;
  o.height = h;
  o.hidden = true;
  o.vsync = false;
  ASSERT_TRUE(window.Open(o));
  SDL_Renderer* sdl = window.renderer()->target();
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(sdl, &ow, &oh);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl, &info);
  const bool gotSoftware = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (gotSoftware != software || ow != w || oh != h) {
    std::printf("skipped: no %s renderer at %dx%d\n", software ? "software" : "accelerated", w, h);
    return;
  }
  SDL_Texture* wholeTarget = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  ASSERT_NE(wholeTarget, nullptr) << SDL_GetError();
  eng::sdl::Renderer partial(sdl), whole(sdl);
  partial.SetPartialRedraw(true);
  // Both ways of keeping the last frame, where the driver keeps its back
  // buffer; in software, only the window surface.
  std::vector<bool> ways{software};
  if (!software && partial.backBufferKept()) ways.push_back(true);
  EXPECT_TRUE(!software || partial.backBufferKept()) << "the window surface holds the last frame";
  auto pixels = [&] {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4);
    return px;
  };
  d->SetScreenSize(w, h);
  std::size_t round = 0;
  for (const std::string uid : {"1d9f3c0a2b4e6f80", "8dc3aa17ecc5807", "8dca431df957507"}) {
    const bool onBackBuffer = ways[round++ % ways.size()];
    partial.SetBackBufferKept(onBackBuffer);
    ASSERT_TRUE(d->Start());
    ASSERT_TRUE(d->SelectTheme(uid));
    // Three full columns; on the fourth an 8 dealt onto 8 chains up to 2048.
    const std::string plain = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
    ASSERT_TRUE(d->SetBoard({",10,9,8,7,6,5,4,3", ",1,2,3,4,5,6,7,8,9,10", ",5,6,4,7,3,8,2,9,1,10",
                             ",9,1,10,2,9,3,8,4,7,5"},
                            {",-1,-1,-1,-1,-1,-1,-1,-1", plain, plain, plain}, ",3,2", ",-1,-1"));
    d->Seconds(1);
    int inPart = 0, steps = 0;
    auto compare = [&](const std::string& when) {
      d->engine().screenSize = {static_cast<float>(w), static_cast<float>(h)};
      SDL_SetRenderTarget(sdl, wholeTarget);
      whole.Invalidate();
      whole.DrawFrame(d->engine());
      const std::vector<std::uint8_t> expected = pixels();
      SDL_SetRenderTarget(sdl, nullptr);
      partial.Execute(whole.lastFrame());
      partial.Present();
      const std::vector<std::uint8_t> got = pixels();
      inPart += partial.lastCost().redrawn < 0.5;
      ++steps;
      const std::string where = uid + (software       ? " on the window surface, "
                                       : onBackBuffer ? " on the back buffer, "
                                                      : " in the kept texture, ") +
                                when;
      EXPECT_LT(MeanDifference(got, expected), 1.0) << where;
      EXPECT_LT(DifferingPixels(got, expected), 50u) << where;
    };
    compare("at rest");
    ASSERT_TRUE(d->Drag(0));
    for (int i = 0; i < 40 && !d->AtRest(); ++i) {
      d->Frames(5);
      compare("chain, step " + std::to_string(i));
    }
    // A level's popup pops in over the board (once the 2048 has celebrated) and
    // celebrates; then it closes.
    ASSERT_TRUE(d->Settle());
    ASSERT_TRUE(d->AddExperience(100000));
    for (int i = 0; i < 30; ++i) {
      d->Frames(5);
      compare("popup, step " + std::to_string(i));
    }
    ASSERT_TRUE(d->PopupOnScreen());
    for (int i = 0; i < 8 && d->PopupOnScreen(); ++i) ASSERT_TRUE(d->ClosePopup());
    for (int i = 0; i < 10; ++i) {
      d->Frames(5);
      compare("closing, step " + std::to_string(i));
    }
    // Most frames change a part of the screen: the partial path was tried.
    EXPECT_GT(inPart, steps / 3) << uid;
  }
  SDL_DestroyTexture(wholeTarget);
}
