#pragma once
// Pulls the particles of a 2048 burst to the score once they have lived a
// little, shaking the multiplier at the first and pulsing the score as they fly.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/particles/particle_system.hpp"

namespace cascade {

class ParticleAttractor : public eng::Component {
 public:
  eng::Vec3 Target;
  eng::Ref<eng::ParticleSystem> system;
  std::vector<eng::Particle> particles;
  bool AttractionEnabled = false;
  bool canMove = false;
  float speed = 7;
  bool merged = false;

  void Awake() override;
  void Update() override;
  void CanMove() { canMove = true; }
  void DisableGravity();

  // Particles moved towards Target in the last pulling frame (one score pulse each).
  int flying() const { return flying_; }

 private:
  int flying_ = 0;
};

}  // namespace cascade
