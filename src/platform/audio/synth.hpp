#pragma once
// Building blocks for clips synthesised at start: tones with harmonics and
// glides, filtered noise, and a mono clip brought to a common loudness.
// Mono, 44.1 kHz.
#include <initializer_list>
#include <numbers>
#include <vector>

#include "platform/audio/audio.hpp"

namespace eng::synth {

inline constexpr int kRate = 44100;
inline constexpr float kTau = 2 * std::numbers::pi_v<float>;

struct Buf {
  std::vector<float> s;
  explicit Buf(float seconds) : s(static_cast<std::size_t>(seconds * kRate), 0.0f) {}
};

struct ToneSpec {
  float start = 0, dur = 0.2f;
  float f0 = 440, f1 = 0;  // glide to f1 when set
  float amp = 0.5f;
  float attack = 0.004f;
  float decay = 0.1f;      // exponential time constant, seconds
  std::initializer_list<float> harmonics = {1.0f};
  float vibrato = 0;       // depth, fraction of the frequency
};

// Adds a tone with an attack, an exponential decay and a click-free end.
void Tone(Buf& b, const ToneSpec& t);

struct NoiseSpec {
  float start = 0, dur = 0.2f;
  float amp = 0.5f;
  float attack = 0.002f;
  float decay = 0.05f;
  float cutoff0 = 2000, cutoff1 = 0;  // low pass, sweeping to cutoff1 when set
  int poles = 1;                      // 6 dB per octave each: 2 for a duller, rounder noise
};

// Adds low-passed white noise, the same noise every time.
void Noise(Buf& b, const NoiseSpec& t);

// Short-term loudness: the RMS of the loudest 50 ms, in dB below full scale.
float Loudness(const std::vector<float>& mono);

// The buffer as a mono clip at the given loudness (so that clips sound
// equally loud side by side), its peak held to kPeak for headroom, and its
// edges faded so that it neither starts nor ends with a click.
inline constexpr float kPeak = 0.62f;
AudioClip Finish(const char* name, Buf& b, float loudnessDb = -14);

}  // namespace eng::synth
