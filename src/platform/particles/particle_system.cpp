/*
 * Simulates particles that are emitted in a burst and at a steady rate, then move, shrink, fade
 * and die. Each ParticleSystem enters itself in the engine's ParticleSystems list, whose Step
 * drives the active ones. Play starts emission, Step ages live particles before adding new ones,
 * and the system counts as playing until emission has ended and the last particle is gone.
 */
#include "platform/particles/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kGravity = 9.81f;
// Frame times summed in float drift by a few ulps.
constexpr float kEndSlack = 1e-5f;
}  // namespace

ParticleSystem::ParticleSystem() {
  if (Engine::Exists()) Engine::Get().particles().Add(this);
}

ParticleSystem::~ParticleSystem() {
  // The list holds raw pointers, so a system must leave it before its memory goes.
  if (Engine::Exists()) Engine::Get().particles().Remove(this);
}

void ParticleSystem::Start() {
  if (playOnAwake && !playing_) Play();
}

// Particles still alive from an earlier play are kept and count towards maxParticles.
void ParticleSystem::Play() {
  playing_ = true;
  emitting_ = true;
  time_ = 0;
  emitAcc_ = 0;
  Emit(burstCount);
}

// playing_ stays true even after clearing; the next Step sees that nothing is left, ends the play
// and handles destroyOnStop.
void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
  out = particles_;
  return particleCount();
}

void ParticleSystem::SetParticles(const std::vector<Particle>& in) {
  particles_ = in;
  if (static_cast<int>(particles_.size()) > std::max(maxParticles, 0))
    particles_.resize(static_cast<std::size_t>(std::max(maxParticles, 0)));
}

void ParticleSystem::Emit(int n) {
  // Only the free room is filled: with 990 alive and a limit of 1000, a burst of 20 gives 10, and
  // the rest are dropped, not delayed.
  n = std::min(n, maxParticles - particleCount());
  if (n <= 0 || !gameObject()) return;
  const Vec3 origin = transform().position();
  auto& rng = Engine::Get().effectsRandom();
  particles_.reserve(particles_.size() + static_cast<std::size_t>(n));
  // Only spreads that are on draw, so a plain system draws as before.
  auto spread = [&rng](float v, float r) { return r > 0 ? v * (1 - rng.Range(0.0f, std::min(r, 1.0f))) : v; };
  for (int i = 0; i < n; ++i) {
    float a = rng.Range(0.0f, 2 * kPi);
    Particle p;
    p.position = origin;
    // With startSpeed 5 and speedRandomness 0.4 the speed falls between 3 and 5.
    p.velocity = Vec3{std::cos(a), std::sin(a), 0} * spread(startSpeed, speedRandomness);
    p.color = startColor;
    if (whiten > 0) {
      // One draw serves all three channels: at w 0.5 a red of 0.2 becomes 0.6.
      float w = rng.Range(0.0f, std::min(whiten, 1.0f));
      p.color = {p.color.r + (1 - p.color.r) * w, p.color.g + (1 - p.color.g) * w,
                 p.color.b + (1 - p.color.b) * w, p.color.a};
    }
    p.size = p.startSize = spread(startSize, sizeRandomness);
    p.startAlpha = p.color.a;
    p.remainingLifetime = p.startLifetime = spread(startLifetime, lifetimeRandomness);
    particles_.push_back(p);
  }
}

void ParticleSystem::Step(float dt) {
  if (!playing_ && particles_.empty()) return;

  const float fall = gravityModifier * kGravity * dt;
  // The floor at 0 keeps a long frame from reversing the motion; drag 2 over 0.1 s keeps 0.8 of
  // the velocity.
  const float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1;
  // Without shaping, size and alpha are left untouched, so values written through SetParticles
  // last.
  const bool shape = endSize != 1 || fadeOut > 0;
  for (auto& p : particles_) {
    p.remainingLifetime -= dt;
    p.velocity.y -= fall;
    p.velocity = p.velocity * keep;
    p.position += p.velocity * dt;
    if (shape && p.startLifetime > 0) {
      float life = std::clamp(p.remainingLifetime / p.startLifetime, 0.0f, 1.0f);
      // life runs from 1 at birth to 0 at death: startSize 0.2 and endSize 0.5 give 0.15 halfway.
      p.size = p.startSize * (endSize + (1 - endSize) * life);
      // With fadeOut 0.25 alpha holds until a quarter of the life is left and is at half when an
      // eighth is left.
      if (fadeOut > 0) p.color.a = p.startAlpha * std::min(1.0f, life / fadeOut);
    }
  }
  // Done before emitting, so the dead make room under maxParticles and newborn particles are not
  // aged in their first frame.
  std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });

  if (emitting_) {
    // Only the part of this frame inside the emission window emits.
    float span = loop ? dt : std::clamp(duration - time_, 0.0f, dt);
    time_ += dt;
    if (rateOverTime > 0) {
      emitAcc_ += rateOverTime * span;
      int n = static_cast<int>(emitAcc_);
      // The fraction is carried over: 5 per second over 0.5 s gives 2.5, so 2 are emitted now and
      // 3 after the next such step.
      emitAcc_ -= static_cast<float>(n);
      Emit(n);
    }
    if (loop) {
      // Keeps the overshoot when wrapping; the burst belongs to Play and is not repeated per loop.
      if (duration > 0 && time_ >= duration) time_ = std::fmod(time_, duration);
    } else if (time_ + kEndSlack >= duration) {
      emitting_ = false;
    }
  }

  if (playing_ && !emitting_ && particles_.empty()) {
    playing_ = false;
    if (destroyOnStop && gameObject()) Engine::Get().Destroy(gameObject());
  }
}

void ParticleSystems::Add(ParticleSystem* p) {
  // A duplicate entry would step the system twice per frame.
  if (std::find(list_.begin(), list_.end(), p) == list_.end()) list_.push_back(p);
}

void ParticleSystems::Remove(ParticleSystem* p) { std::erase(list_, p); }

void ParticleSystems::Step(float dt) {
  // Destroying an object mid-phase only marks it; its components stay valid
  // until the end of the frame.
  auto batch = list_;
  // Systems added during the loop enter list_, not this copy, and are first stepped on the next
  // call.
  for (ParticleSystem* p : batch)
    if (p->alive() && p->isActiveAndEnabled()) p->Step(dt);
}

}  // namespace eng
