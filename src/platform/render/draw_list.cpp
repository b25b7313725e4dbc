/*
 * Holds the geometry helpers for draw items and the queries on a recorded frame. The rect helpers
 * return a new rect and leave their input alone. The single-result lookups go through Topmost and
 * return pointers into the record's own vectors, as Sprites does, so those results must not be
 * kept across Clear or further recording.
 */
#include "platform/render/draw_list.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

Affine Affine::Turn(float degrees, Vec2 origin) {
  constexpr float kDeg = std::numbers::pi_v<float> / 180;
  const float r = degrees * kDeg;
  return {std::cos(r), -std::sin(r), std::sin(r), std::cos(r), origin};
}

Rect2 Affine::Bounds(const Rect2& l) const {
  // After a turn any corner may be the outermost, so all four are mapped. A unit square turned by
  // 45 degrees gets a box about 1.41 wide.
  const Vec2 corners[4] = {Apply(l.min), Apply({l.max.x, l.min.y}), Apply(l.max), Apply({l.min.x, l.max.y})};
  Rect2 b{corners[0], corners[0]};
  for (const Vec2& c : corners) {
    b.min = {std::min(b.min.x, c.x), std::min(b.min.y, c.y)};
    b.max = {std::max(b.max.x, c.x), std::max(b.max.y, c.y)};
  }
  return b;
}

// Keeps the filled share of the rect, measured from the min edge, or from the max edge when origin
// is 1. For x from 0 to 200 and an amount of 0.25, that is 0 to 50, or 150 to 200. Methods other
// than Horizontal and Vertical return the rect whole.
Rect2 FillRect(const Rect2& r, FillMethod method, float amount, int origin) {
  float f = std::clamp(amount, 0.0f, 1.0f);
  Rect2 out = r;
  if (method == FillMethod::Horizontal) {
    float w = (r.max.x - r.min.x) * f;
    if (origin == 1) out.min.x = r.max.x - w;
    else out.max.x = r.min.x + w;
  } else if (method == FillMethod::Vertical) {
    float h = (r.max.y - r.min.y) * f;
    if (origin == 1) out.min.y = r.max.y - h;
    else out.max.y = r.min.y + h;
  }
  return out;
}

Rect2 FitAspect(const Rect2& r, float aspect) {
  float w = r.max.x - r.min.x, h = r.max.y - r.min.y;
  if (aspect <= 0 || w <= 0 || h <= 0) return r;
  Vec2 c = (r.min + r.max) * 0.5f;
  // Shrinks only the side that is too long, around the same centre. A 200 by 100 rect fitted to
  // aspect 1 becomes 100 by 100, with 50 cut from each end.
  if (w / h > aspect) w = h * aspect;
  else h = w / aspect;
  return {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2}};
}

// ------------------------------------------------------------ record

void FrameRecord::Clear() {
  items.clear();
  texts.clear();
}

int FrameRecord::Count(DrawKind kind) const {
  return static_cast<int>(std::count_if(items.begin(), items.end(), [&](const DrawItem& d) { return d.kind == kind; }));
}

int FrameRecord::Count(DrawKind kind, DrawLayer layer) const {
  return static_cast<int>(
      std::count_if(items.begin(), items.end(), [&](const DrawItem& d) { return d.kind == kind && d.layer == layer; }));
}

std::vector<std::string> FrameRecord::Texts() const {
  std::vector<std::string> out;
  for (const TextOnScreen& t : texts) out.push_back(t.text);
  return out;
}

namespace {
template <class T, class Pred>
const T* Topmost(const std::vector<T>& v, Pred pred) {
  // Searches from the back, so among several matches the one recorded last wins.
  auto it = std::find_if(v.rbegin(), v.rend(), pred);
  return it == v.rend() ? nullptr : &*it;
}
}  // namespace

const TextOnScreen* FrameRecord::FindText(std::string_view text) const {
  return Topmost(texts, [&](const TextOnScreen& t) { return t.text == text; });
}

const TextOnScreen* FrameRecord::TextOf(std::string_view objectName) const {
  return Topmost(texts, [&](const TextOnScreen& t) { return t.object == objectName; });
}

const TextOnScreen* FrameRecord::TextAt(Vec2 p) const {
  return Topmost(texts, [&](const TextOnScreen& t) { return t.screen.Contains(p); });
}

std::vector<const DrawItem*> FrameRecord::Sprites(std::string_view name) const {
  std::vector<const DrawItem*> out;
  for (const DrawItem& d : items)
    if ((d.kind == DrawKind::Sprite || d.kind == DrawKind::Particle) && d.sprite == name) out.push_back(&d);
  return out;
}

const DrawItem* FrameRecord::FindSprite(std::string_view name) const {
  return Topmost(items, [&](const DrawItem& d) {
    return (d.kind == DrawKind::Sprite || d.kind == DrawKind::Particle) && d.sprite == name;
  });
}

}  // namespace eng
