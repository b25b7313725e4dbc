/*
 * Works out which output rects must be redrawn by comparing two recorded frames. FindDamage walks
 * both draw lists in step and collects the bounds of items it cannot match, old and new; Merge
 * folds these into a few rects, and TooMuch turns a large total into a full redraw. nextBounds is
 * filled on the full paths too, because the next comparison needs one rect per item as its
 * lastBounds. TakeInWhole can then widen the result, while Parts::Cut and ItemBounds work on a
 * single item.
 */
#include "platform/render/damage.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace eng {

namespace {

// How far ahead a resync is looked for: an inserted or removed run of items
// (a burst's particles, a popup) is usually shorter.
constexpr std::size_t kLookAhead = 96;
// Past this many clusters, merging them pairwise costs more than it saves.
constexpr std::size_t kManyRects = 40;

IRect Union(const IRect& a, const IRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

std::int64_t Area(const IRect& r) {
  return r.empty() ? 0 : static_cast<std::int64_t>(r.x1 - r.x0) * static_cast<std::int64_t>(r.y1 - r.y0);
}

// Two rects are drawn as one when that redraws at most this many pixels
// more: a pass over the list and its clip changes cost about as much.
constexpr std::int64_t kSlackPixels = 48 * 48;

std::int64_t Growth(const IRect& a, const IRect& b) {
  // Counts the pixels of the union that neither rect covers. Two 10 by 10 rects side by side with
  // a gap of 10 give 300 - 100 - 100 + 0 = 100.
  return Area(Union(a, b)) - Area(a) - Area(b) + Area(a & b);
}

// Gathers rects into clusters in one pass (a burst's particles become one),
// then merges clusters until they are few and apart: the pair whose union
// adds least goes first.
void Merge(std::vector<IRect>& rs) {
  std::vector<IRect> cs;
  for (const IRect& r : rs) {
    auto near = std::find_if(cs.begin(), cs.end(), [&](const IRect& c) { return Growth(c, r) <= kSlackPixels; });
    if (near != cs.end()) *near = Union(*near, r);
    else cs.push_back(r);
  }
  // Too scattered to keep apart: one rect around them all.
  if (cs.size() > kManyRects) {
    // Starts empty, and Union skips empty rects, so the origin is not drawn into the result.
    IRect all;
    for (const IRect& c : cs) all = Union(all, c);
    cs.assign(1, all);
  }
  for (;;) {
    std::size_t bi = 0, bj = 0;
    std::int64_t best = INT64_MAX;
    for (std::size_t i = 0; i < cs.size(); ++i)
      for (std::size_t j = i + 1; j < cs.size(); ++j) {
        // Overlapping rects always merge: the overlap would be drawn twice.
        const std::int64_t grow = (cs[i] & cs[j]).empty() ? Growth(cs[i], cs[j]) : INT64_MIN;
        if (grow < best) {
          best = grow;
          bi = i;
          bj = j;
        }
      }
    // With fewer than two clusters best is never set. Above kMaxDamageRects the cheapest pair is
    // merged whatever it costs; at or below it, only pairs within the slack are.
    if (best == INT64_MAX || (best > kSlackPixels && cs.size() <= kMaxDamageRects)) break;
    cs[bi] = Union(cs[bi], cs[bj]);
    // bj is always greater than bi, so the erase does not move the cluster just widened.
    cs.erase(cs.begin() + static_cast<std::ptrdiff_t>(bj));
  }
  rs = std::move(cs);
}

bool TooMuch(const std::vector<IRect>& rs, const IRect& screen) {
  std::int64_t area = 0;
  for (const IRect& r : rs) area += Area(r);
  return static_cast<double>(area) > kFullDamageShare * static_cast<double>(Area(screen));
}

}  // namespace

// Splits each rect around the hole into full-width strips above and below, then left and right
// pieces between them, so the pieces never overlap. Cutting 3,3 to 6,6 out of 0,0 to 10,10 leaves
// 0,0 to 10,3; 0,6 to 10,10; 0,3 to 3,6; and 6,3 to 10,6.
void Parts::Cut(const IRect& o) {
  if (o.empty()) return;
  IRect out[kMax];
  int m = 0;
  for (int k = 0; k < n; ++k) {
    const IRect v = r[k];
    const IRect i = v & o;
    IRect pieces[4];
    int pc = 0;
    if (i.empty()) {
      pieces[pc++] = v;
    } else {
      if (i.y0 > v.y0) pieces[pc++] = {v.x0, v.y0, v.x1, i.y0};
      if (i.y1 < v.y1) pieces[pc++] = {v.x0, i.y1, v.x1, v.y1};
      if (i.x0 > v.x0) pieces[pc++] = {v.x0, i.y0, i.x0, i.y1};
      if (i.x1 < v.x1) pieces[pc++] = {i.x1, i.y0, v.x1, i.y1};
      // Keeps one slot for each rect still to come, so out cannot overflow. With 8 rects,
      // splitting the first in two would need 0 + 2 + 7 = 9 slots, so it stays whole and some
      // covered pixels are merely drawn again.
      if (m + pc + (n - k - 1) > kMax) {  // no room: left whole
        pieces[0] = v;
        pc = 1;
      }
    }
    for (int q = 0; q < pc; ++q) out[m++] = pieces[q];
  }
  std::copy(out, out + m, r);
  n = m;
}

IRect ItemBounds(const DrawItem& d, float height, const Rect2* drawn) {
  Rect2 s = d.screen;
  if (drawn)
    s = {{std::min(s.min.x, drawn->min.x), std::min(s.min.y, drawn->min.y)},
         {std::max(s.max.x, drawn->max.x), std::max(s.max.y, drawn->max.y)}};
  // Flips y: the item's top edge, max.y, becomes the smaller output y. At height 100, a span of 20
  // to 30 becomes 70 to 80, then 68 to 82 with the margin.
  IRect r{static_cast<int>(std::floor(s.min.x)) - 2, static_cast<int>(std::floor(height - s.max.y)) - 2,
          static_cast<int>(std::ceil(s.max.x)) + 2, static_cast<int>(std::ceil(height - s.min.y)) + 2};
  // The limits are halved so that x1 - x0 still fits an int; callers cut the rect down to the
  // screen.
  if (d.kind == DrawKind::Gradient) r = {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
  if (d.clipped)
    r = r & IRect{static_cast<int>(std::floor(d.clip.min.x)), static_cast<int>(std::floor(height - d.clip.max.y)),
                  static_cast<int>(std::ceil(d.clip.max.x)), static_cast<int>(std::ceil(height - d.clip.min.y))};
  return r;
}

Damage FindDamage(const FrameRecord& last, const std::vector<IRect>& lastBounds, const DrawnAs& lastWay,
                  const FrameRecord& next, const DrawnAs& nextWay, const std::function<IRect(std::size_t)>& bounds,
                  std::vector<IRect>& nextBounds) {
  Damage out;
  nextBounds.resize(next.items.size());
  const IRect screen{0, 0, static_cast<int>(next.screenSize.x), static_cast<int>(next.screenSize.y)};
  if (last.screenSize != next.screenSize || !(last.background == next.background) ||
      lastBounds.size() != last.items.size()) {
    out.full = true;
    for (std::size_t j = 0; j < next.items.size(); ++j) nextBounds[j] = bounds(j);
    return out;
  }
  std::vector<IRect> rs;
  auto add = [&](const IRect& r) {
    const IRect c = r & screen;
    if (!c.empty()) rs.push_back(c);
  };
  const std::vector<DrawItem>& a = last.items;
  const std::vector<DrawItem>& b = next.items;
  const bool ways = lastWay.size() == a.size() && nextWay.size() == b.size();
  const auto same = [&](std::size_t i, std::size_t j) { return a[i] == b[j] && (!ways || lastWay[i] == nextWay[j]); };
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (same(i, j)) {
      // A matched item keeps its old rect, which saves a call to bounds.
      nextBounds[j++] = lastBounds[i++];
      continue;
    }
    std::size_t skipA = 0, skipB = 0;
    // Takes the nearest resync, trying a removal before an insertion at each distance. For A B C
    // followed by A X B C, the walk stops at B against X; k = 1 finds B one further on in the new
    // list, so only X is damaged.
    for (std::size_t k = 1; k <= kLookAhead; ++k) {
      if (i + k < a.size() && same(i + k, j)) {
        skipA = k;
        break;
      }
      if (j + k < b.size() && same(i, j + k)) {
        skipB = k;
        break;
      }
    }
    // Both the old and the new bounds are added, so the place an item left is redrawn as well as
    // the one it moved to.
    if (skipA == 0 && skipB == 0) skipA = skipB = 1;  // changed in place
    for (; skipA > 0; --skipA) add(lastBounds[i++]);
    for (; skipB > 0; --skipB, ++j) add(nextBounds[j] = bounds(j));
  }
  for (; i < a.size(); ++i) add(lastBounds[i]);
  for (; j < b.size(); ++j) add(nextBounds[j] = bounds(j));
  Merge(rs);
  out.rects = std::move(rs);
  if (TooMuch(out.rects, screen)) {
    out.full = true;
    out.rects.clear();
  }
  return out;
}

Damage WholeDamage(std::size_t items, const std::function<IRect(std::size_t)>& bounds, std::vector<IRect>& nextBounds) {
  nextBounds.resize(items);
  for (std::size_t j = 0; j < items; ++j) nextBounds[j] = bounds(j);
  Damage whole;
  whole.full = true;
  return whole;
}

void TakeInWhole(Damage& damage, const std::vector<IRect>& bounds, const std::vector<bool>& whole, IRect screen) {
  if (damage.full) return;
  // Taking in one item can make the rect touch another one already passed over, so the scan
  // repeats until nothing is added. It ends because each round only grows the rect, and never past
  // the screen.
  for (IRect& r : damage.rects)
    for (bool grown = true; grown;) {
      grown = false;
      for (std::size_t i = 0; i < bounds.size() && i < whole.size(); ++i) {
        if (!whole[i]) continue;
        const IRect b = bounds[i] & screen;
        if (b.empty() || (b & r).empty() || r.Contains(b)) continue;
        r = Union(r, b);
        grown = true;
      }
    }
  if (TooMuch(damage.rects, screen)) {
    damage.full = true;
    damage.rects.clear();
  }
}

}  // namespace eng
