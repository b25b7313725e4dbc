/*
 * Works out rects, texture coordinates and fan points by plain arithmetic, keeping no state
 * between calls. The slicing and fill functions pair places in a rect with the part of the texture
 * shown there, while the others fit, flip or scale rects for the output. The two alpha searches
 * share one scan of the image's pixels, run along rows or along columns.
 */
#include "platform/render/quad_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/sprites.hpp"

namespace eng {

// map is read and may be rewritten, so the patches must be drawn with the map as it stands after
// the call.
bool SliceNine(const Rect2& rect, const SliceBorder& b, int texW, int texH, Vec2 scale, Affine& map,
               SlicePatches& out) {
  const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
  const float w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0 || texW <= 0 || texH <= 0) return false;
  const float l = static_cast<float>(b.left) * scale.x, r = static_cast<float>(b.right) * scale.x;
  const float bo = static_cast<float>(b.bottom) * scale.y, tp = static_cast<float>(b.top) * scale.y;
  // The tighter axis decides for all four margins: 40 across in a width of 30 asks for 0.75, and
  // if the height asks for 0.5, every margin is halved.
  float k = 1;
  if (l + r > w) k = std::min(k, w / (l + r));
  if (bo + tp > h) k = std::min(k, h / (bo + tp));
  float xs[4] = {x0, x0 + l * k, x1 - r * k, x1};
  float ys[4] = {y0, y0 + bo * k, y1 - tp * k, y1};
  if (map.m01 == 0 && map.m10 == 0 && map.m00 == 1 && map.m11 == 1) {
    for (float& x : xs) x = std::round(x + map.origin.x);
    for (float& y : ys) y = std::round(y + map.origin.y);
    // The origin is already added to the edges; left in place it would move the patches twice.
    map.origin = {};
  }
  const float tw = static_cast<float>(texW), th = static_cast<float>(texH);
  // These cuts ignore k: a shrunken margin still shows its whole strip of the texture, only
  // smaller.
  const float us[4] = {0, static_cast<float>(b.left) / tw, 1 - static_cast<float>(b.right) / tw, 1};
  const float vs[4] = {0, static_cast<float>(b.bottom) / th, 1 - static_cast<float>(b.top) / th, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      out.patch[j * 3 + i] = {{{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}}, {{us[i], vs[j]}, {us[i + 1], vs[j + 1]}}};
  return true;
}

RadialFan RadialFill(float startDeg, float sweepDeg) {
  RadialFan fan;
  if (sweepDeg == 0) return fan;
  if (std::abs(sweepDeg) >= 360) {
    fan.whole = true;
    return fan;
  }
  constexpr float kDeg = std::numbers::pi_v<float> / 180;
  // A negative sweep is turned round here, so 90 with sweep -90 gives the same fan as 0 with sweep
  // 90.
  const float lo = std::min(startDeg, startDeg + sweepDeg), hi = std::max(startDeg, startDeg + sweepDeg);
  // Scaling by the larger of |cos| and |sin| pushes the point from a circle out to the square's
  // edge: 30 degrees gives k 1.155 and the point (1, 0.789).
  auto add = [&](float deg) {
    const float cs = std::cos(deg * kDeg), sn = std::sin(deg * kDeg);
    const float k = 1 / std::max(std::abs(cs), std::abs(sn));
    fan.point[fan.count++] = {0.5f + 0.5f * cs * k, 0.5f + 0.5f * sn * k};
  };
  // Start 0 with sweep 90 gives the centre, (1, 0.5), the corner (1, 1) and (0.5, 1): four points,
  // two triangles.
  fan.point[fan.count++] = {0.5f, 0.5f};
  add(lo);
  // The corners lie at 45 degrees plus a multiple of 90; under 360 degrees
  // of sweep there are at most four of them.
  for (float k = std::ceil((lo - 45) / 90) * 90 + 45; k < hi; k += 90)
    if (k > lo) add(k);
  add(hi);
  return fan;
}

bool FillPatch(const Rect2& shown, FillMethod method, float amount, int origin, QuadPatch& out) {
  const float w = shown.max.x - shown.min.x, h = shown.max.y - shown.min.y;
  if (w <= 0 || h <= 0) return false;
  const Rect2 f = FillRect(shown, method, amount, origin);
  // The uv is measured against the full shown rect, so a partial fill crops the texture instead of
  // squeezing it: the left half gets u 0..0.5.
  out.rect = f;
  out.uv = {{(f.min.x - shown.min.x) / w, (f.min.y - shown.min.y) / h},
            {(f.max.x - shown.min.x) / w, (f.max.y - shown.min.y) / h}};
  return true;
}

Rect2 ShownRect(const DrawItem& d, int texW, int texH) {
  if (!d.preserveAspect || texH <= 0) return d.rect;
  return FitAspect(d.rect, static_cast<float>(texW) / static_cast<float>(texH));
}

Rect2 TextRect(const Rect2& rect, int bitmapW, int bitmapH) {
  const float x0 = rect.min.x, y1 = rect.max.y;
  return {{x0, y1 - static_cast<float>(bitmapH)}, {x0 + static_cast<float>(bitmapW), y1}};
}

OutputMap OutputMap::Of(Vec2 screen, int outW, int outH) {
  OutputMap m;
  // A screen under one unit on either side keeps the default map, which also avoids dividing by
  // zero.
  if (screen.x < 1 || screen.y < 1) return m;
  m.scale = {static_cast<float>(outW) / screen.x, static_cast<float>(outH) / screen.y};
  m.height = screen.y;
  return m;
}

// The clip's upper edge becomes the top row: at screen height 100, a clip reaching up to y 80
// starts at row 20.
PixelRect ClipPixels(const Rect2& clip, float screenHeight) {
  return {static_cast<int>(std::floor(clip.min.x)), static_cast<int>(std::floor(screenHeight - clip.max.y)),
          static_cast<int>(std::ceil(clip.max.x - clip.min.x)), static_cast<int>(std::ceil(clip.max.y - clip.min.y))};
}

namespace {

// The bar through the centre where alpha is all `want`: the centre row's run
// grown by the rows holding it all along, or (tall) the centre column's run
// grown by columns.
PixelRect AlphaBar(const std::uint8_t* rgba, int w, int h, std::uint8_t want, bool tall) {
  // (i, j): along the run, across it.
  const int n = tall ? h : w, m = tall ? w : h;
  auto alpha = [&](int i, int j) {
    const int x = tall ? j : i, y = tall ? i : j;
    return rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4 + 3];
  };
  const int ci = n / 2, cj = m / 2;
  // The size test comes first, so an image of no area is never read.
  if (w <= 0 || h <= 0 || alpha(ci, cj) != want) return {};
  int i0 = ci, i1 = ci + 1;
  while (i0 > 0 && alpha(i0 - 1, cj) == want) --i0;
  while (i1 < n && alpha(i1, cj) == want) ++i1;
  // The run's length is fixed by the centre line. A row that breaks it ends the growth on that
  // side, even if rows beyond would hold.
  auto holds = [&](int j) {
    for (int i = i0; i < i1; ++i)
      if (alpha(i, j) != want) return false;
    return true;
  };
  int j0 = cj, j1 = cj + 1;
  while (j0 > 0 && holds(j0 - 1)) --j0;
  while (j1 < m && holds(j1)) ++j1;
  // Turns along and across back into x and y.
  return tall ? PixelRect{j0, i0, j1 - j0, i1 - i0} : PixelRect{i0, j0, i1 - i0, j1 - j0};
}

}  // namespace

// The match is exact: with want 255, a pixel of alpha 254 ends the run.
PixelRect AlphaMiddle(const std::uint8_t* rgba, int w, int h, std::uint8_t want) {
  return AlphaBar(rgba, w, h, want, false);
}

PixelRect AlphaMiddleTall(const std::uint8_t* rgba, int w, int h, std::uint8_t want) {
  return AlphaBar(rgba, w, h, want, true);
}

}  // namespace eng
