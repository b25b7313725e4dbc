#include "progression/particle_attractor.hpp"

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"

namespace cascade {

void ParticleAttractor::Awake() {
  system = GetComponent<eng::ParticleSystem>();
  // Thrown out first, then drifting free of gravity once the pull may take them.
  if (system) Invoke("DisableGravity", [this] { DisableGravity(); }, system->duration / 3);
}

void ParticleAttractor::DisableGravity() {
  if (system) system->gravityModifier = 0;
}

void ParticleAttractor::Update() {
  flying_ = 0;
  if (!system || !AttractionEnabled || !canMove) return;
  const float dt = eng::time().deltaTime;
  speed += dt * 3;
  const int n = system->GetParticles(particles);
  auto& rng = eng::engine().effectsRandom();
  const float step = dt * speed;
  for (int i = 0; i < n; ++i) {
    eng::Particle& p = particles[static_cast<std::size_t>(i)];
    const eng::Vec3 to = Target - p.position;
    const float d = to.Length();
    // Each particle leaves after 20 to 30 % of its life, not all at once.
    if (p.remainingLifetime >= p.startLifetime * rng.Range(0.7f, 0.8f)) continue;
    if (!merged) {
      merged = true;
      if (auto* gm = GameManager::instance.get()) gm->WiggleMultiplier();
    }
    // The pull takes over from the particle's own motion, so one that has
    // arrived stays on the score instead of drifting off and back.
    p.velocity = {};
    if (d > 0.01f) {
      p.position = d <= step ? Target : p.position + to * (step / d);
      ++flying_;
      if (BoardHud::registered) BoardHud::registered->ScoreAnimation2048();
    }
  }
  system->SetParticles(particles);
}

}  // namespace cascade
