#pragma once
// Little pieces of interface flying out from a point and fading: the stars
// of the level-up and theme-unlock popups.
#include <algorithm>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"

namespace cascade {

class UiBurst : public eng::Component {
 public:
  struct Piece {
    eng::Ref<eng::RectTransform> rect;
    eng::Ref<eng::Image> image;
    eng::Vec2 velocity;
    float spin = 0;
  };
  std::vector<Piece> pieces;
  float lifetime = 1;

  void Update() override {
    age_ += eng::time().deltaTime;
    float t = std::min(1.0f, age_ / lifetime);
    for (auto& p : pieces) {
      if (!p.rect || !p.image) continue;
      p.rect->anchoredPosition = p.velocity * (1 - (1 - t) * (1 - t)) * lifetime;
      p.image->color.a = 1 - t * t;
      p.rect->transform().localRotation = eng::Quat::Euler({0, 0, p.spin * t});
    }
    if (t >= 1) eng::engine().Destroy(gameObject());
  }

 private:
  float age_ = 0;
};

}  // namespace cascade
