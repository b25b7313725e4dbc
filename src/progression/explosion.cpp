/*
 * Tints a particle burst, plays it and, if asked, sets its particle attractors going; the object
 * destroys itself four seconds after Start, burst or not.
 */
#include "progression/explosion.hpp"

#include "platform/core/engine.hpp"
#include "platform/particles/particle_system.hpp"
#include "progression/particle_attractor.hpp"

namespace cascade {

void Explosion::Start() {
  Invoke("Finish", [this] { Finish(); }, 4.0f);
}

void Explosion::Explode(eng::Color c, bool attract) {
  if (!particle) return;
  particle->startColor = c;
  particle->gameObject()->SetActive(true);
  particle->Play();
  if (!attract) return;
  for (auto* a : gameObject()->GetComponentsInChildren<ParticleAttractor>(true)) {
    // The attractor pulls nothing until both flags are set.
    a->CanMove();
    a->AttractionEnabled = true;
  }
}

void Explosion::Finish() { eng::engine().Destroy(gameObject()); }

}  // namespace cascade
