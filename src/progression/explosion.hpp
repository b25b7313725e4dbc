#pragma once
// A burst of particles in a card's colour; removes itself after 4 s.
#include "board/board_services.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace eng {
class ParticleSystem;
}

namespace cascade {

class Explosion : public BoardExplosion {
 public:
  eng::Ref<eng::ParticleSystem> particle;

  void Start() override;
  void Explode(eng::Color c, bool attract) override;
  void Finish();
};

}  // namespace cascade
