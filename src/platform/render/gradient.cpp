/*
 * Picks a gradient's colour in two steps: GradientT reduces a screen position to one number from 0
 * to 1, and ColorAt finds the two neighbouring colours around that number and blends them.
 */
#include "platform/render/gradient.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

float Gradient::GradientT(Vec2 uv, float aspect) const {
  if (aspect <= 0) aspect = 1;
  Vec2 d = uv - radialOrigin;
  float t = 0;
  switch (type) {
    case GradientType::Horizontal: t = uv.x; break;
    case GradientType::Vertical: t = 1 - uv.y; break;
    // Distances in units of half the matching screen side: 1 at that edge.
    case GradientType::Radial: t = d.Length() * 2; break;
    // Dividing y by aspect measures both axes in screen widths: at aspect 2 the top edge, d.y 0.5,
    // gives t 0.5.
    case GradientType::RadialFitWidth: t = Vec2{d.x, d.y / aspect}.Length() * 2; break;
    case GradientType::RadialFitHeight: t = Vec2{d.x * aspect, d.y}.Length() * 2; break;
  }
  t = std::clamp(t, 0.0f, 1.0f);
  return inverted ? 1 - t : t;
}

Color Gradient::ColorAt(Vec2 uv, float aspect) const {
  int n = std::min(static_cast<int>(colors.size()), kMaxColors);
  if (n == 0) return Color::Black();
  if (n == 1) return colors[0];
  float t = GradientT(uv, aspect);
  if (static_cast<int>(times.size()) >= n) {
    if (t <= times[0]) return colors[0];
    for (int i = 0; i + 1 < n; ++i)
      if (t <= times[i + 1]) {
        float span = times[i + 1] - times[i];
        return span > 0 ? Color::Lerp(colors[i], colors[i + 1], (t - times[i]) / span) : colors[i + 1];
      }
    return colors[n - 1];
  }
  float x = t * static_cast<float>(n - 1);
  // The cap keeps i + 1 in range at t = 1: with three colours x is 2, i stays 1 and the blend is
  // all colors[2].
  int i = std::min(static_cast<int>(x), n - 2);
  return Color::Lerp(colors[i], colors[i + 1], x - static_cast<float>(i));
}

}  // namespace eng
