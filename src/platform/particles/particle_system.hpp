#pragma once
// A particle system: bursts and a steady rate, start colour, gravity, lifetime;
// live particles can be read and written (to steer them somewhere).
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace eng {

struct Particle {
  Vec3 position;  // world space
  Vec3 velocity;
  Color color;
  float size = 0.2f;
  float remainingLifetime = 1;
  float startLifetime = 1;
  float rotation = 0;
  float startSize = 0.2f;   // size and alpha at birth, for shaping over the life
  float startAlpha = 1;
};

class ParticleSystem : public Component {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  Color startColor = Color::White();
  float gravityModifier = 0;
  float duration = 1;        // seconds of emission per play
  float startLifetime = 1;
  float startSpeed = 5;      // random direction in the plane, this speed
  float startSize = 0.2f;
  int burstCount = 20;       // emitted at once when play starts
  float rateOverTime = 0;    // particles per second while emitting
  bool loop = false;
  bool playOnAwake = true;
  bool destroyOnStop = false;  // the object goes when the last particle dies
  int maxParticles = 1000;
  std::string sprite = "particle";
  // Spread and shaping; all off by default. A randomness r draws the value
  // from [v * (1 - r), v] per particle.
  float speedRandomness = 0;
  float lifetimeRandomness = 0;
  float sizeRandomness = 0;
  float drag = 0;          // velocity lost per second, as a fraction (1 = gone in about a second)
  float endSize = 1;       // size at death relative to birth
  float fadeOut = 0;       // the last share of the life over which alpha falls to 0
  float whiten = 0;        // up to this much of each particle's colour blended towards white

  void Play();
  void Stop(bool clear = false);
  void Clear();
  bool isPlaying() const { return playing_; }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  float time() const { return time_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  int GetParticles(std::vector<Particle>& out) const;
  void SetParticles(const std::vector<Particle>& in);
  const std::vector<Particle>& particles() const { return particles_; }

  void Start() override;
  void Step(float dt);

 private:
  void Emit(int n);
  std::vector<Particle> particles_;
  bool playing_ = false;   // until emission has ended and the last particle died
  bool emitting_ = false;
  float time_ = 0;
  float emitAcc_ = 0;
};

class ParticleSystems {
 public:
  void Add(ParticleSystem* p);
  void Remove(ParticleSystem* p);
  void Step(float dt);
  const std::vector<ParticleSystem*>& all() const { return list_; }

 private:
  std::vector<ParticleSystem*> list_;
};

}  // namespace eng
