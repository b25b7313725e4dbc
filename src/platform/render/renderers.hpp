#pragma once
// World-space drawables: sprites and text meshes. Larger sortingOrder draws on
// top; the backend sorts every frame.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace eng {

class SpriteRenderer : public Component {
 public:
  std::string sprite;      // name in the sprite registry
  Color color = Color::White();
  int sortingOrder = 0;
  Vec2 size{1, 1};         // world units before the object's scale
  bool flipX = false;
};

enum class TextAlign { Left, Center, Right };

class TextMesh : public Component {
 public:
  std::string text;
  Color color = Color::White();
  std::string font = "DejaVuSans-Bold";
  float fontSize = 0.5f;   // line height, world units
  TextAlign align = TextAlign::Center;
  int sortingOrder = 0;
  bool richText = false;   // <color=#rrggbb>, <b>, <size=n> tags
};

// Optional beside a ParticleSystem: where its particles sit in the draw order.
// Without one they draw at kDefaultParticleOrder, above sprites of ordinary orders.
inline constexpr int kDefaultParticleOrder = 500;
class ParticleRenderer : public Component {
 public:
  int sortingOrder = kDefaultParticleOrder;
};

}  // namespace eng
