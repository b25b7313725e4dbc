#pragma once
// Full-screen gradient drawn behind the world (first); its look is a Gradient
// (render/gradient.hpp).
#include "platform/core/component.hpp"
#include "platform/render/gradient.hpp"

namespace eng {

class GradientBackground : public Component, public Gradient {
 public:
  // The first active, enabled one; null when none.
  static GradientBackground* Active();
};

}  // namespace eng
