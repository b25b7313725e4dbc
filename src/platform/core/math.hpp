#pragma once
// Small value types shared by the engine and the game.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace eng {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vec2 converts by itself where a Vec3 is expected, with z = 0.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr Vec2 xy() const { return {x, y}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
  static Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    // Holding t to 0..1 stops the result running past either end: from 0 to 10, a t of 1.5 gives
    // 10, not 15.
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
  }
};

// Unit quaternion for rotations; Euler angles are degrees, applied Z, then X, then Y.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  static Quat Euler(Vec3 deg);
  static Quat AngleAxis(float deg, Vec3 axis);
  Vec3 ToEuler() const;
  Quat operator*(Quat o) const;
  Vec3 Rotate(Vec3 v) const;
  // Compares components, so q and its negation differ here although both stand for the same
  // rotation.
  bool operator==(const Quat&) const = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static Color Lerp(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
};

// The one colour text parser: "#RRGGBB" or "#RRGGBBAA" (the '#' optional),
// with "#RGB" and "#RGBA" as shorthands when asked; none when malformed.
std::optional<Color> ParseHexColor(std::string_view text, bool shorthand = false);

// WCAG's contrast ratio of two colours' relative luminances, 1 (alike) to 21
// (black on white); alpha is ignored.
float Contrast(Color a, Color b);
// The preferred ink when it reaches the ratio on the background, else white or
// black, whichever stands out more (one of them always reaches 4.58:1).
Color InkOn(Color background, Color preferred, float ratio);

// Axis-aligned; min is the bottom left in y-up spaces (world, screen pixels).
struct Rect2 {
  Vec2 min, max;
  constexpr bool operator==(const Rect2&) const = default;
  // Each side is floored at zero before multiplying; an inverted rectangle with sides -2 and -2
  // would otherwise have area 4.
  float Area() const { return std::max(0.0f, max.x - min.x) * std::max(0.0f, max.y - min.y); }
  // Edges count as inside, so a point on an edge shared by two rectangles is in both.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // Ranges that do not meet come out inverted: 0..1 and 3..4 on x give min 3 and max 1.
  static Rect2 Intersect(const Rect2& a, const Rect2& b) {
    return {{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
            {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
  }
  static float OverlapArea(const Rect2& a, const Rect2& b) { return Intersect(a, b).Area(); }
};

// The smallest positive float, far below the rounding step of ordinary values: 1 + kEpsilon is
// still 1.
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

}  // namespace eng
