/*
 * Implements the quaternion rotations, and the parsing and contrast of colours. Euler joins three
 * AngleAxis turns with operator*, and ToEuler takes such a rotation back to degrees. InkOn settles
 * its choice by calling Contrast.
 */
#include "platform/core/math.hpp"

namespace eng {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
}

Quat Quat::AngleAxis(float deg, Vec3 axis) {
  float len = axis.Length();
  // A zero axis has no direction and can't be divided by its length, so it yields the identity
  // rotation.
  if (len <= 0) return {};
  axis = axis / len;
  // A quaternion holds half the angle: 90 degrees about Y gives y and w of about 0.707.
  float h = deg * kDeg * 0.5f, s = std::sin(h);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

Quat Quat::Euler(Vec3 deg) {
  // Z first, then X, then Y: q = qy * qx * qz.
  return AngleAxis(deg.y, {0, 1, 0}) * AngleAxis(deg.x, {1, 0, 0}) * AngleAxis(deg.z, {0, 0, 1});
}

// The product turns by o first, then by this one.
Quat Quat::operator*(Quat o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::Rotate(Vec3 v) const {
  // v' = v + 2w(u x v) + 2u x (u x v)
  Vec3 u{x, y, z};
  auto cross = [](Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
  Vec3 t = cross(u, v) * 2.0f;
  return v + t * w + cross(u, t);
}

Vec3 Quat::ToEuler() const {
  // Inverse of Euler() for the ZXY order.
  float sinx = 2 * (w * x - y * z);
  // Rounding can push the sine just past 1, where asin would return NaN.
  sinx = std::clamp(sinx, -1.0f, 1.0f);
  float ex = std::asin(sinx);
  float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
  float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
  // fmod keeps the sign, so -90 comes out as 270.
  auto wrap = [](float d) { d = std::fmod(d, 360.0f); return d < 0 ? d + 360.0f : d; };
  return {wrap(ex / kDeg), wrap(ey / kDeg), wrap(ez / kDeg)};
}

std::optional<Color> ParseHexColor(std::string_view text, bool shorthand) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  const bool shortForm = shorthand && (text.size() == 3 || text.size() == 4);
  if (!shortForm && text.size() != 6 && text.size() != 8) return std::nullopt;
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  const std::size_t width = shortForm ? 1 : 2;
  // Alpha stays 1 when the text gives only three channels.
  float ch[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < text.size() / width; ++i) {
    // At width 1 both indexes name the same character, so F reads as FF: 15 * 16 + 15 = 255, which
    // becomes 1.0.
    int hi = digit(text[i * width]), lo = digit(text[i * width + width - 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{ch[0], ch[1], ch[2], ch[3]};
}

float Contrast(Color a, Color b) {
  auto luminance = [](Color c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  const float la = luminance(a), lb = luminance(b);
  // Lighter over darker, so the order of the arguments doesn't matter.
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color InkOn(Color background, Color preferred, float ratio) {
  if (Contrast(preferred, background) >= ratio) return preferred;
  const Color white = Color::White(), black = Color::Black();
  Color pick = Contrast(white, background) >= Contrast(black, background) ? white : black;
  pick.a = preferred.a;
  return pick;
}

}  // namespace eng
