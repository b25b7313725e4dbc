#pragma once
// A full-screen gradient as plain data: what GradientBackground holds and what
// a frame's draw list carries. uv is 0..1 across the screen, origin bottom left.
#include <vector>

#include "platform/core/math.hpp"

namespace eng {

// Horizontal: first colour at the left. Vertical: first colour at the top.
// Radial: from radialOrigin out to the screen edges (an ellipse of the screen's
// shape). RadialFitWidth / RadialFitHeight: a true circle whose radius is half
// the screen width / height. Past the last colour the last one holds.
enum class GradientType { Horizontal, Vertical, Radial, RadialFitWidth, RadialFitHeight };

struct Gradient {
  static constexpr int kMaxColors = 6;
  std::vector<Color> colors{Color::Black(), Color::White()};  // past six are ignored
  // Key positions 0..1, ascending, one per colour; otherwise the colours are evenly spaced.
  std::vector<float> times;
  GradientType type = GradientType::Vertical;
  bool inverted = false;  // runs the colours the other way
  Vec2 radialOrigin{0.5f, 0.5f};

  // aspect = screen width / height.
  Color ColorAt(Vec2 uv, float aspect) const;
  // 0..1 position along the colours at uv (before picking the colour).
  float GradientT(Vec2 uv, float aspect) const;
  bool operator==(const Gradient&) const = default;
};

}  // namespace eng
