#pragma once
// The shapes a draw list's items turn into, worked out once for every
// executor (the SDL renderer, the WebGL one) so both draw the same pixels'
// worth of geometry: nine-slice patches, the radial fill's fan, the part of a
// filled image, an image fitted to its sprite's aspect, where a text piece's
// bitmap lands, and the map from the list's screen to the output.
//
// Local rects are in the item's local units, y up; uv is 0..1 over the
// texture, y up (v = 0 is the bottom row).
#include <cstdint>

#include "platform/core/math.hpp"
#include "platform/render/draw_list.hpp"

namespace eng {

struct SliceBorder;

// One textured patch: where it lies (local) and the part of the texture.
struct QuadPatch {
  Rect2 rect;
  Rect2 uv{{0, 0}, {1, 1}};
};

// Nine patches of a sliced image, bottom row first, left to right. The
// margins (sprite pixels times scale) shrink together by one factor when the
// rect is too small for them, so a thin bar keeps round, unsquashed ends.
// When the item's map only moves it (no turn, no scale), the patches are
// moved into screen pixels with their edges on whole pixels, or rounding
// leaves hairline gaps (or doubly blended seams) between them, and the map
// becomes the identity. False: nothing to draw.
struct SlicePatches {
  QuadPatch patch[9];
};
bool SliceNine(const Rect2& rect, const SliceBorder& border, int texW, int texH, Vec2 scale, Affine& map,
               SlicePatches& out);

// The radial fill's triangle fan in uv (0..1 over the rect): the centre,
// then points on the rect's edge from the lower to the higher angle, with a
// point at every corner in between so each triangle ends on one straight
// edge. Degrees counter-clockwise from +x; |sweep| >= 360 is the whole rect
// (none: draw the quad), sweep 0 nothing (count 0).
struct RadialFan {
  static constexpr int kMaxPoints = 8;
  Vec2 point[kMaxPoints];
  int count = 0;  // centre included; triangles: count - 2
  bool whole = false;
};
RadialFan RadialFill(float startDeg, float sweepDeg);

// The visible part of a Horizontal / Vertical fill and its uv; the whole
// rect for other methods. Empty (false) for a rect of no area.
bool FillPatch(const Rect2& shown, FillMethod method, float amount, int origin, QuadPatch& out);

// The rect an image is drawn in: its own, or fitted to the sprite's aspect
// (texW / texH) when it preserves aspect.
Rect2 ShownRect(const DrawItem& d, int texW, int texH);

// A text piece is drawn from its rect's top left at the bitmap's own size.
Rect2 TextRect(const Rect2& rect, int bitmapW, int bitmapH);

// The list's screen (origin bottom left, y up) onto the output: each axis
// scaled on its own; top-down coordinates flip y about the list's height.
struct OutputMap {
  Vec2 scale{1, 1};  // output pixels per screen pixel
  float height = 0;  // the list's screen height
  static OutputMap Of(Vec2 screen, int outW, int outH);
  float TopDownY(float y) const { return height - y; }
};

// A clip rect in whole screen pixels, top-down (x, y: its top left): the
// corner floored, the size rounded up.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PixelRect ClipPixels(const Rect2& clip, float screenHeight);
// The rect around the centre of an RGBA image (rows top first) where alpha is
// all `want`: the centre row's run, as tall as the rows that hold it all
// along. Empty when the centre itself is not.
PixelRect AlphaMiddle(const std::uint8_t* rgba, int w, int h, std::uint8_t want);
// The same turned on its side: the centre column's run, as wide as the
// columns that hold it all along. With both, a rounded rect's middle is a
// cross.
PixelRect AlphaMiddleTall(const std::uint8_t* rgba, int w, int h, std::uint8_t want);

}  // namespace eng
