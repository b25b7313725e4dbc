#include "progression/explosion.hpp"

#include "platform/core/engine.hpp"
#include "platform/particles/particle_system.hpp"

namespace cascade {

void Explosion::Start() {
  Invoke("Finish", [this] { Finish(); }, 4.0f);
}

void Explosion::Explode(eng::Color c, bool /*attract: particles fly to the score, with the effects issue*/) {
  if (!particle) return;
  particle->startColor = c;
  particle->gameObject()->SetActive(true);
  particle->Play();
}

void Explosion::Finish() { eng::engine().Destroy(gameObject()); }

}  // namespace cascade
