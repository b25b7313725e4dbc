// A quad cut into parts about its texture's middles: every output pixel
// still drawn exactly once, a middle only where the filter reads the
// middle's texels, and each part's texture coordinates those the whole quad
// had there, as the rasteriser spreads them from its snapped corners.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/middle_split.hpp"
#include "platform/render/quad_geometry.hpp"

using namespace eng;

namespace {

struct Case {
  std::string name;
  QuadSpan span;
  Rect2 window;
  Vec2 pixel;
  bool middle;  // any of it on screen
};

// The coordinate the rasteriser gives a point: linear from the corners as
// snapped to its grid.
Vec2 UvAt(const QuadSpan& q, Vec2 p) {
  auto snap = [](float v, float step) { return step > 0 ? std::round(v / step) * step : v; };
  const float x0 = snap(q.screen.min.x, q.snap.x), x1 = snap(q.screen.max.x, q.snap.x);
  const float y0 = snap(q.screen.min.y, q.snap.y), y1 = snap(q.screen.max.y, q.snap.y);
  return {q.uv.min.x + (p.x - x0) / (x1 - x0) * (q.uv.max.x - q.uv.min.x),
          q.uv.min.y + (p.y - y0) / (y1 - y0) * (q.uv.max.y - q.uv.min.y)};
}

bool Inside(const Rect2& r, Vec2 p) { return p.x > r.min.x && p.x < r.max.x && p.y > r.min.y && p.y < r.max.y; }

TEST(MiddleSplit, PartsTileTheQuadAndMiddlesStayInTheirWindow) {
  const Vec2 third{1 / 3.0f, 1 / 3.0f};
  const Case cases[] = {
      // A card's body at 3 output pixels a point, t counting from the top
      // row (it falls as y rises), corners off the rasteriser's grid.
      {"card", {{{10.01f, 20.02f}, {80.03f, 120.01f}}, {{0, 1}, {1, 0}}, third * (1 / 16.0f)}, {{0.1f, 0.08f}, {0.9f, 0.92f}},
       third, true},
      // A strip of a card a later one covers: only the top of its window.
      {"strip", {{{10, 100}, {80, 120}}, {{0, 0.2f}, {1, 0}}, {}}, {{0.1f, 0.08f}, {0.9f, 0.92f}}, {0.5f, 0.5f}, true},
      // Off-pixel edges, part of the texture, s running right to left.
      {"offgrid", {{{3.3f, 7.7f}, {41.9f, 60.2f}}, {{0.75f, 0.9f}, {0.25f, 0.1f}}, {1 / 16.0f, 1 / 16.0f}},
       {{0, 0}, {0.6f, 1}}, {1, 1}, true},
      // A strip wholly in the rim.
      {"rim only", {{{10, 116}, {80, 120}}, {{0, 0.04f}, {1, 0}}, {}}, {{0.1f, 0.08f}, {0.9f, 0.92f}}, {0.5f, 0.5f},
       false},
      // A middle thinner than an output pixel.
      {"thin", {{{0, 0}, {100, 10}}, {{0, 1}, {1, 0}}, {}}, {{0.1f, 0.48f}, {0.9f, 0.52f}}, {1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QuadSpan& q = c.span;
    const Rect2 m = Rect2::Intersect(SnapInward(q.WindowRect(c.window), c.pixel), q.screen);
    ASSERT_EQ(!Empty(m), c.middle);
    if (Empty(m)) continue;
    Rect2 rims[4];
    const int n = Subtract(q.screen, m, rims);
    int middle = 0;
    for (float y = std::floor(q.screen.min.y / c.pixel.y) + 0.5f; y * c.pixel.y < q.screen.max.y; ++y)
      for (float x = std::floor(q.screen.min.x / c.pixel.x) + 0.5f; x * c.pixel.x < q.screen.max.x; ++x) {
        const Vec2 p{x * c.pixel.x, y * c.pixel.y};
        if (!Inside(q.screen, p)) continue;
        int hits = Inside(m, p) ? 1 : 0;
        for (int i = 0; i < n; ++i) hits += Inside(rims[i], p) ? 1 : 0;
        ASSERT_EQ(hits, 1) << "pixel " << p.x << ", " << p.y;
        if (!Inside(m, p)) continue;
        ++middle;
        const Vec2 uv = UvAt(q, p);
        EXPECT_TRUE(uv.x >= c.window.min.x && uv.x <= c.window.max.x && uv.y >= c.window.min.y &&
                    uv.y <= c.window.max.y)
            << "middle pixel " << p.x << ", " << p.y << " reads " << uv.x << ", " << uv.y;
      }
    EXPECT_GT(middle, 0);
    // Each part's corners carry the coordinates the whole quad has there.
    for (int i = -1; i < n; ++i) {
      const Rect2 part = i < 0 ? m : rims[i];
      const Rect2 uv = q.PartUv(part);
      for (auto [corner, got] : {std::pair{part.min, uv.min}, std::pair{part.max, uv.max}}) {
        // A vertex on the quad's edge is one the quad had: its own value.
        Vec2 want = UvAt(q, corner);
        if (corner.x == q.screen.min.x || corner.x == q.screen.max.x)
          want.x = corner.x == q.screen.min.x ? q.uv.min.x : q.uv.max.x;
        if (corner.y == q.screen.min.y || corner.y == q.screen.max.y)
          want.y = corner.y == q.screen.min.y ? q.uv.min.y : q.uv.max.y;
        EXPECT_NEAR(got.x, want.x, 1e-5f);
        EXPECT_NEAR(got.y, want.y, 1e-5f);
      }
    }
    EXPECT_EQ(q.PartUv(q.screen), q.uv);
  }
}

TEST(MiddleSplit, AlphaBarsMakeARoundedRectsCross) {
  // 8 x 6, clear corners of 2 x 2: the wide bar loses the corner rows, the
  // tall one the corner columns.
  const int w = 8, h = 6;
  std::vector<std::uint8_t> px(w * h * 4, 255);
  for (int y : {0, 1, 4, 5})
    for (int x : {0, 1, 6, 7}) px[(y * w + x) * 4 + 3] = 0;
  const PixelRect wide = AlphaMiddle(px.data(), w, h, 255), tall = AlphaMiddleTall(px.data(), w, h, 255);
  EXPECT_EQ((std::vector<int>{wide.x, wide.y, wide.w, wide.h}), (std::vector<int>{0, 2, 8, 2}));
  EXPECT_EQ((std::vector<int>{tall.x, tall.y, tall.w, tall.h}), (std::vector<int>{2, 0, 4, 6}));
  // A clear centre has no opaque bar.
  px[(3 * w + 4) * 4 + 3] = 0;
  EXPECT_EQ(AlphaMiddleTall(px.data(), w, h, 255).w, 0);
}

}  // namespace
