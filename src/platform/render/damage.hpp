#pragma once
// What changed between the frame on screen and the next one, as a few output
// rects (pixels, y down) to redraw, clipped, over the kept last frame.
//
// The two draw lists are matched in order: an item equal to one of the last
// frame's, in the same order relative to the other matched items, draws the
// same pixels. A pixel no unmatched item touches (in either frame) is drawn by
// the same items in the same order, so it is left as it is.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/render/draw_list.hpp"

namespace eng {

// Output pixels, y down, ends excluded.
struct IRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  IRect operator&(const IRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  bool Contains(const IRect& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
};

// What is left to draw of one item: a few rects, from which what a later
// opaque rect covers is cut while the pieces fit (else only where the cut
// leaves one rect).
struct Parts {
  static constexpr int kMax = 8;
  IRect r[kMax];
  int n = 0;
  Parts() = default;
  explicit Parts(const IRect& whole) {
    if (!whole.empty()) r[n++] = whole;
  }
  bool empty() const { return n == 0; }
  void Cut(const IRect& o);
};

// Where an item may touch, output pixels: its bounds (and drawn, where it
// reaches past them) with a margin for filtering, within its clip.
IRect ItemBounds(const DrawItem& d, float height, const Rect2* drawn = nullptr);

struct Damage {
  bool full = false;          // redraw everything
  std::vector<IRect> rects;   // otherwise these, disjoint enough to draw apart
};

// Beyond this share of the screen, one full redraw costs less than the parts.
inline constexpr double kFullDamageShare = 0.6;
// Rects kept apart at most; more are merged into their neighbours.
inline constexpr std::size_t kMaxDamageRects = 6;

// How each item was drawn (a copy's texture, a face's part): an equal item
// drawn another way may not draw the same pixels. Empty: all the same way.
using DrawnAs = std::vector<std::uintptr_t>;

// last.items[i]'s bounds are lastBounds[i]; bounds(j) gives next.items[j]'s,
// asked only of items that changed. nextBounds gets every next item's.
Damage FindDamage(const FrameRecord& last, const std::vector<IRect>& lastBounds, const DrawnAs& lastWay,
                  const FrameRecord& next, const DrawnAs& nextWay, const std::function<IRect(std::size_t)>& bounds,
                  std::vector<IRect>& nextBounds);

// No kept frame to compare with: everything, and every next item's bounds
// (bounds(j)) into nextBounds for the frame after.
Damage WholeDamage(std::size_t items, const std::function<IRect(std::size_t)>& bounds, std::vector<IRect>& nextBounds);

// Grows each rect of damage (not full) until every item marked whole[i] that
// it touches (bounds[i], within the screen) lies in it entirely; full again
// when that takes too much of the screen.
void TakeInWhole(Damage& damage, const std::vector<IRect>& bounds, const std::vector<bool>& whole, IRect screen);

}  // namespace eng
