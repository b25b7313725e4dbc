#pragma once
// A textured quad on screen cut into the parts its texture needs drawn: a
// rim still blended, middles of one alpha drawn without blending (opaque) or
// not at all (clear), and nothing past where the texture shows. A rasteriser
// on the CPU pays for every pixel it fills and most for the texels it reads;
// a card's border is mostly its clear middle, its body a plain colour.
#include "platform/core/math.hpp"

namespace eng {

// r shrunk to the whole output pixels inside it, or grown to the ones it
// touches (pixel: one output pixel in screen units).
Rect2 SnapInward(const Rect2& r, Vec2 pixel);
Rect2 SnapOutward(const Rect2& r, Vec2 pixel);

// A quad on screen (unturned, y up) and the texture coordinates at its
// corners (uv.min at screen.min, uv.max at screen.max; s and t either way
// up). The rasteriser moves each vertex onto its sub-pixel grid (snap,
// screen units; 0: none) before it spreads the coordinates across the
// triangle, so parts follow the quad's snapped corners: their pixels read the
// texture exactly where the whole quad's did.
struct QuadSpan {
  Rect2 screen, uv;
  Vec2 snap;
  // Where a window of the texture (min < max, in uv's units) lands, clamped
  // to the quad.
  Rect2 WindowRect(const Rect2& window) const;
  // The coordinates at a part's corners.
  Rect2 PartUv(const Rect2& part) const;
};

// p minus c: up to four rects (bands below and above c, then the sides
// between), or p itself when they do not overlap. The count.
int Subtract(const Rect2& p, const Rect2& c, Rect2 out[4]);

inline bool Empty(const Rect2& r) { return r.max.x <= r.min.x || r.max.y <= r.min.y; }

}  // namespace eng
