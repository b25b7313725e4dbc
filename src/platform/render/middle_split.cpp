/*
 * Converts between a quad's place on screen and its texture coordinates, and cuts rects, so that a
 * quad can be drawn in parts. WindowRect goes from texture to screen and PartUv from screen to
 * texture. Both measure from the same grid-snapped corners, which keeps a part's texels where the
 * whole quad had them.
 */
#include "platform/render/middle_split.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Where c falls along [lo, hi], c running a..b there.
float At(float c, float a, float b, float lo, float hi) { return lo + (c - a) / (b - a) * (hi - lo); }

float Snapped(float v, float step) { return step > 0 ? std::round(v / step) * step : v; }

Rect2 Grid(const Rect2& r, Vec2 snap) {
  return {{Snapped(r.min.x, snap.x), Snapped(r.min.y, snap.y)}, {Snapped(r.max.x, snap.x), Snapped(r.max.y, snap.y)}};
}

}  // namespace

// Both pixel sizes must be non-zero. A rect with no whole pixel inside comes out inverted,
// 0.2..0.8 becoming 1..0 at pixel size 1, which Empty reports as empty.
Rect2 SnapInward(const Rect2& r, Vec2 pixel) {
  return {{std::ceil(r.min.x / pixel.x) * pixel.x, std::ceil(r.min.y / pixel.y) * pixel.y},
          {std::floor(r.max.x / pixel.x) * pixel.x, std::floor(r.max.y / pixel.y) * pixel.y}};
}

Rect2 SnapOutward(const Rect2& r, Vec2 pixel) {
  return {{std::floor(r.min.x / pixel.x) * pixel.x, std::floor(r.min.y / pixel.y) * pixel.y},
          {std::ceil(r.max.x / pixel.x) * pixel.x, std::ceil(r.max.y / pixel.y) * pixel.y}};
}

Rect2 QuadSpan::WindowRect(const Rect2& window) const {
  const Rect2 g = Grid(screen, snap);
  const float sa = uv.min.x, sb = uv.max.x, ta = uv.min.y, tb = uv.max.y;
  // At divides by the uv span, so a flat one has to stop here.
  if (sa == sb || ta == tb || Empty(g)) return {};
  auto at = [](float c, float a, float b, float lo, float hi) {
    return At(std::clamp(c, std::min(a, b), std::max(a, b)), a, b, lo, hi);
  };
  Rect2 m{{at(window.min.x, sa, sb, g.min.x, g.max.x), at(window.min.y, ta, tb, g.min.y, g.max.y)},
          {at(window.max.x, sa, sb, g.min.x, g.max.x), at(window.max.y, ta, tb, g.min.y, g.max.y)}};
  // Flipped coordinates swap the ends: with s running 1..0 over x 0..100, a window 0.2..0.5 lands
  // at 80..50.
  if (m.max.x < m.min.x) std::swap(m.min.x, m.max.x);
  if (m.max.y < m.min.y) std::swap(m.min.y, m.max.y);
  return Rect2::Intersect(m, screen);
}

Rect2 QuadSpan::PartUv(const Rect2& part) const {
  const Rect2 g = Grid(screen, snap);
  // The quad's own edges keep their coordinates exactly.
  auto s = [&](float x) {
    return x == screen.min.x ? uv.min.x : x == screen.max.x ? uv.max.x : At(x, g.min.x, g.max.x, uv.min.x, uv.max.x);
  };
  auto t = [&](float y) {
    return y == screen.min.y ? uv.min.y : y == screen.max.y ? uv.max.y : At(y, g.min.y, g.max.y, uv.min.y, uv.max.y);
  };
  return {{s(part.min.x), t(part.min.y)}, {s(part.max.x), t(part.max.y)}};
}

int Subtract(const Rect2& p, const Rect2& c, Rect2 out[4]) {
  if (c.max.x <= p.min.x || c.min.x >= p.max.x || c.max.y <= p.min.y || c.min.y >= p.max.y) {
    out[0] = p;
    return 1;
  }
  int n = 0;
  // The side rects span just the overlap's rows, so they never cover the bands again. Taking 3..6
  // squared from 0..10 squared leaves bands at y 0..3 and 6..10, then sides at y 3..6.
  const float y0 = std::max(p.min.y, c.min.y), y1 = std::min(p.max.y, c.max.y);
  if (c.min.y > p.min.y) out[n++] = {p.min, {p.max.x, c.min.y}};
  if (c.max.y < p.max.y) out[n++] = {{p.min.x, c.max.y}, p.max};
  if (c.min.x > p.min.x) out[n++] = {{p.min.x, y0}, {c.min.x, y1}};
  if (c.max.x < p.max.x) out[n++] = {{c.max.x, y0}, {p.max.x, y1}};
  return n;
}

}  // namespace eng
