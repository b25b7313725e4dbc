#pragma once
// Signed distance fields for painting sprites: negative inside, in a frame
// centred on the image with y up. Coverage from them keeps edges smooth at any
// scale. Shared by the engine's sprites and a game's own.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace eng::sdf {

struct V {
  float x = 0, y = 0;
};
inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
inline V operator*(V a, float s) { return {a.x * s, a.y * s}; }
inline float Dot(V a, V b) { return a.x * b.x + a.y * b.y; }
inline float Len(V a) { return std::sqrt(Dot(a, a)); }
inline V Rot(V p, float deg) {
  float r = deg * std::numbers::pi_v<float> / 180, c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}
inline V Polar(float r, float deg) { return Rot({r, 0}, deg); }

inline float Circle(V p, V c, float r) { return Len(p - c) - r; }

inline float Box(V p, V c, V half, float r) {
  V q{std::abs(p.x - c.x) - half.x + r, std::abs(p.y - c.y) - half.y + r};
  V outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Len(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

inline float Segment(V p, V a, V b, float r) {
  V pa = p - a, ba = b - a;
  float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-9f), 0.0f, 1.0f);
  return Len(pa - ba * h) - r;
}

inline float Polygon(V p, const std::vector<V>& v) {
  float d = Dot(p - v[0], p - v[0]);
  float s = 1;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    V e = v[j] - v[i], w = p - v[i];
    V b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
    d = std::min(d, Dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Points alternate between the outer and inner radius.
inline std::vector<V> Star(V c, float outer, float inner, int points, float rotDeg) {
  std::vector<V> v;
  for (int i = 0; i < points * 2; ++i)
    v.push_back(c + Polar(i % 2 ? inner : outer, rotDeg + 180.0f * static_cast<float>(i) / static_cast<float>(points)));
  return v;
}

// A ring from a0 to a1 degrees (counter-clockwise, a1 > a0) with round ends.
inline float Arc(V p, V c, float radius, float thick, float a0, float a1) {
  V d = p - c;
  float ang = std::atan2(d.y, d.x) * 180 / std::numbers::pi_v<float>;
  while (ang < a0) ang += 360;
  while (ang >= a0 + 360) ang -= 360;
  if (ang <= a1) return std::abs(Len(d) - radius) - thick;
  V e0 = c + Polar(radius, a0), e1 = c + Polar(radius, a1);
  return std::min(Len(p - e0), Len(p - e1)) - thick;
}

// A triangle pointing along dir with its tip at tip.
inline std::vector<V> ArrowHead(V tip, V dir, float length, float halfWidth) {
  float l = Len(dir);
  V t = dir * (1 / l), n{-t.y, t.x};
  V base = tip - t * length;
  return {tip, base + n * halfWidth, base - n * halfWidth};
}

inline float Union(float a, float b) { return std::min(a, b); }
inline float Cut(float a, float b) { return std::max(a, -b); }

}  // namespace eng::sdf
