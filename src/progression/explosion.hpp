#pragma once
// A burst of particles in a card's colour; removes itself after 4 s.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace eng {
class ParticleSystem;
}

namespace cascade {

class Explosion : public eng::Component {
 public:
  eng::Ref<eng::ParticleSystem> particle;

  void Start() override;
  void Explode(eng::Color c, bool attract);
  void Finish();
};

}  // namespace cascade
