/*
 * Checks the geometry that turns an item's rect into the pieces drawn for it: nine-slice patches,
 * radial and straight fills, aspect fitting, text placement and the mapping to output pixels. Each
 * test calls free functions with plain numbers and compares the returned rects, so no renderer or
 * window is involved. Rects are min and max corners with y growing upward, while clip rectangles
 * count rows from the top.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/quad_geometry.hpp"
#include "platform/render/sprites.hpp"

using namespace eng;

namespace {

void ExpectRect(const Rect2& r, float x0, float y0, float x1, float y1) {
  EXPECT_FLOAT_EQ(r.min.x, x0);
  EXPECT_FLOAT_EQ(r.min.y, y0);
  EXPECT_FLOAT_EQ(r.max.x, x1);
  EXPECT_FLOAT_EQ(r.max.y, y1);
}

// A map that does more than move, so SliceNine has to hand it back unchanged.
const Affine kTurned = Affine::Turn(30, {100, 100});

}  // namespace

TEST(QuadGeometry, NineSliceMarginsShrinkTogetherWhenTheRectIsTooSmall) {
  // A 40x40 sprite with 10-pixel margins, drawn at twice its pixels: 20 per margin.
  const SliceBorder b{10, 10, 10, 10};
  // Margins of 20 need 40 along an axis. A width of 30 gives the factor 30/40 = 0.75, so both
  // margins become 15 even though the height has room; a height of 10 gives 10/40 and margins of
  // 5.
  struct Case {
    Rect2 rect;
    float left, bottom;  // the first patch's size
  } cases[] = {
      {{{0, 0}, {200, 100}}, 20, 20},  // room for both
      {{{0, 0}, {30, 100}}, 15, 15},   // too narrow: both axes take the same factor
      {{{0, 0}, {200, 10}}, 5, 5},     // too short
  };
  for (const Case& c : cases) {
    Affine map = kTurned;
    SlicePatches nine;
    ASSERT_TRUE(SliceNine(c.rect, b, 40, 40, {2, 2}, map, nine));
    EXPECT_EQ(map, kTurned) << "a turned item keeps its map";
    const Rect2& first = nine.patch[0].rect;
    EXPECT_FLOAT_EQ(first.max.x - first.min.x, c.left);
    EXPECT_FLOAT_EQ(first.max.y - first.min.y, c.bottom);
    // The patches tile the rect, the middle taking the rest.
    ExpectRect({nine.patch[0].rect.min, nine.patch[8].rect.max}, c.rect.min.x, c.rect.min.y, c.rect.max.x,
               c.rect.max.y);
    // Patch 0 is the corner at the rect's min, patch 4 the middle and patch 8 the corner at its
    // max. The middle's texture starts at 10/40 = 0.25.
    EXPECT_FLOAT_EQ(nine.patch[4].rect.min.x, first.max.x);
    EXPECT_FLOAT_EQ(nine.patch[8].rect.min.x, c.rect.max.x - c.left);
    // Texture margins stay the sprite's own, whatever the shrink.
    ExpectRect(nine.patch[4].uv, 0.25f, 0.25f, 0.75f, 0.75f);
  }
}

TEST(QuadGeometry, NineSliceOfAMovedItemLandsOnWholeScreenPixels) {
  Affine map{1, 0, 0, 1, {10.4f, 20.6f}};
  SlicePatches nine;
  // The moved rect spans 10.4 to 60.7 across and 20.6 to 50.6 up. Its edges round to 10, 61, 21
  // and 51, and the margins of 5 are measured inward from those whole pixels.
  ASSERT_TRUE(SliceNine({{0, 0}, {50.3f, 30}}, SliceBorder{5, 5, 5, 5}, 20, 20, {1, 1}, map, nine));
  EXPECT_EQ(map, Affine{}) << "the patches carry the move";
  ExpectRect(nine.patch[0].rect, 10, 21, 15, 26);
  ExpectRect(nine.patch[8].rect, 56, 46, 61, 51);

  Affine scaled{2, 0, 0, 2, {10.4f, 0}};
  ASSERT_TRUE(SliceNine({{0, 0}, {50, 30}}, SliceBorder{5, 5, 5, 5}, 20, 20, {1, 1}, scaled, nine));
  EXPECT_FLOAT_EQ(scaled.origin.x, 10.4f) << "a scaled item is not snapped";

  Affine any;
  // A rect without width, or a sprite without width, yields no patches and a false result.
  EXPECT_FALSE(SliceNine({{0, 0}, {0, 30}}, SliceBorder{5, 5, 5, 5}, 20, 20, {1, 1}, any, nine));
  EXPECT_FALSE(SliceNine({{0, 0}, {10, 30}}, SliceBorder{5, 5, 5, 5}, 0, 20, {1, 1}, any, nine));
}

TEST(QuadGeometry, RadialFanFollowsTheRectsEdgeThroughEachCorner) {
  // A ray one degree off an axis meets the edge, half a unit from the centre, at 0.5 * tan(1
  // degree) to the side.
  const float kTan1 = std::tan(3.14159265f / 180);
  struct Case {
    float start, sweep;
    // The count is the centre, the two ends and each corner strictly between them. From -90
    // through 359 degrees that is 1 + 2 + 4 = 7.
    int points;  // centre included
    Vec2 first, last;
  } cases[] = {
      {0, 90, 4, {1, 0.5f}, {0.5f, 1}},      // a quarter: one corner on the way
      {0, -90, 4, {0.5f, 0}, {1, 0.5f}},     // clockwise: the same fan from the lower angle
      {90, 45, 3, {0.5f, 1}, {0, 1}},        // ends on a corner: no extra point
      {-90, 359, 7, {0.5f, 0}, {0.5f - 0.5f * kTan1, 0}},  // nearly whole: all four corners
      {0, 1, 3, {1, 0.5f}, {1, 0.5f + 0.5f * kTan1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.sweep);
    const RadialFan fan = RadialFill(c.start, c.sweep);
    EXPECT_FALSE(fan.whole);
    ASSERT_EQ(fan.count, c.points);
    EXPECT_EQ(fan.point[0], (Vec2{0.5f, 0.5f}));
    EXPECT_NEAR(fan.point[1].x, c.first.x, 1e-3f);
    EXPECT_NEAR(fan.point[1].y, c.first.y, 1e-3f);
    EXPECT_NEAR(fan.point[c.points - 1].x, c.last.x, 2e-3f);
    EXPECT_NEAR(fan.point[c.points - 1].y, c.last.y, 2e-3f);
    // On the unit square's edge the larger of the two distances from the centre is exactly 0.5.
    for (int i = 1; i < fan.count; ++i)
      EXPECT_NEAR(std::max(std::abs(fan.point[i].x - 0.5f), std::abs(fan.point[i].y - 0.5f)), 0.5f, 1e-5f)
          << "point " << i << " off the edge";
  }
  // A full turn or more in either direction sets whole instead of relying on points, and a zero
  // sweep gives no points.
  EXPECT_TRUE(RadialFill(30, 360).whole);
  EXPECT_TRUE(RadialFill(30, -400).whole);
  EXPECT_EQ(RadialFill(30, 0).count, 0);
}

TEST(QuadGeometry, FillsShowTheirPartFromEachOriginWithTheMatchingTexture) {
  // The rect is 100 by 50, so a quarter from the far side starts at 110 - 25 = 85 and its texture
  // at 0.75.
  const Rect2 r{{10, 20}, {110, 70}};
  struct Case {
    FillMethod method;
    float amount;
    int origin;
    Rect2 rect, uv;
  } cases[] = {
      {FillMethod::Horizontal, 0.25f, 0, {{10, 20}, {35, 70}}, {{0, 0}, {0.25f, 1}}},
      {FillMethod::Horizontal, 0.25f, 1, {{85, 20}, {110, 70}}, {{0.75f, 0}, {1, 1}}},
      {FillMethod::Vertical, 0.5f, 0, {{10, 20}, {110, 45}}, {{0, 0}, {1, 0.5f}}},
      {FillMethod::Vertical, 0.5f, 1, {{10, 45}, {110, 70}}, {{0, 0.5f}, {1, 1}}},
      {FillMethod::Horizontal, 3, 0, r, {{0, 0}, {1, 1}}},            // clamped to the whole
      {FillMethod::Vertical, -1, 1, {{10, 70}, {110, 70}}, {{0, 1}, {1, 1}}},  // nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " " << c.amount << " from " << c.origin);
    QuadPatch p;
    ASSERT_TRUE(FillPatch(r, c.method, c.amount, c.origin, p));
    ExpectRect(p.rect, c.rect.min.x, c.rect.min.y, c.rect.max.x, c.rect.max.y);
    ExpectRect(p.uv, c.uv.min.x, c.uv.min.y, c.uv.max.x, c.uv.max.y);
  }
  QuadPatch p;
  // An empty input rect is refused, unlike a zero amount, which succeeds with an empty patch.
  EXPECT_FALSE(FillPatch({{10, 20}, {10, 70}}, FillMethod::Horizontal, 1, 0, p));
}

TEST(QuadGeometry, AspectTextAndTheScreenOnTheOutput) {
  DrawItem d;
  d.rect = {{0, 0}, {100, 100}};
  ExpectRect(ShownRect(d, 50, 100), 0, 0, 100, 100);
  d.preserveAspect = true;
  // A 50x100 sprite keeps its full height and is centred with 25 free on each side.
  ExpectRect(ShownRect(d, 50, 100), 25, 0, 75, 100);
  ExpectRect(ShownRect(d, 200, 100), 0, 25, 100, 75);

  // Text of 30 by 20 sits at the rect's left and top edges, so its bottom is 50 - 20 = 30.
  ExpectRect(TextRect({{10, 0}, {90, 50}}, 30, 20), 10, 30, 40, 50);

  const OutputMap m = OutputMap::Of({1080, 1920}, 540, 1920);
  EXPECT_FLOAT_EQ(m.scale.x, 0.5f);
  EXPECT_FLOAT_EQ(m.scale.y, 1);
  EXPECT_FLOAT_EQ(m.TopDownY(1920), 0);

  // The top edge lies 1000 - 200.5 = 799.5 rows down and starts row 799. The sizes 9.7 and 100.3
  // come out as 10 and 101, so the fractional parts are still covered.
  const PixelRect clip = ClipPixels({{10.5f, 100.2f}, {20.2f, 200.5f}}, 1000);
  EXPECT_EQ(clip.x, 10);
  EXPECT_EQ(clip.y, 799);
  EXPECT_EQ(clip.w, 10);
  EXPECT_EQ(clip.h, 101);
}
