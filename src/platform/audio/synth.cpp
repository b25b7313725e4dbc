#include "platform/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng::synth {

void Tone(Buf& b, const ToneSpec& t) {
  int begin = static_cast<int>(t.start * kRate), n = static_cast<int>(t.dur * kRate);
  double phase = 0;
  for (int i = 0; i < n && begin + i < static_cast<int>(b.s.size()); ++i) {
    float time = static_cast<float>(i) / kRate;
    float f = t.f1 > 0 ? t.f0 * std::pow(t.f1 / t.f0, time / t.dur) : t.f0;
    if (t.vibrato > 0) f *= 1 + t.vibrato * std::sin(kTau * 6 * time);
    phase += f / kRate;
    float env = std::min(1.0f, time / std::max(t.attack, 1e-4f)) * std::exp(-time / t.decay);
    env *= std::min(1.0f, (t.dur - time) / 0.005f);  // no click at the end
    float v = 0;
    int k = 1;
    for (float h : t.harmonics) v += h * std::sin(kTau * static_cast<float>(phase * k++));
    b.s[static_cast<std::size_t>(begin + i)] += t.amp * env * v;
  }
}

void Noise(Buf& b, const NoiseSpec& t) {
  std::uint32_t seed = 0x9e3779b9u;
  float lp = 0;
  int begin = static_cast<int>(t.start * kRate), n = static_cast<int>(t.dur * kRate);
  for (int i = 0; i < n && begin + i < static_cast<int>(b.s.size()); ++i) {
    float time = static_cast<float>(i) / kRate;
    seed = seed * 1664525u + 1013904223u;
    float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    float cut = t.cutoff1 > 0 ? t.cutoff0 + (t.cutoff1 - t.cutoff0) * time / t.dur : t.cutoff0;
    float k = 1 - std::exp(-kTau * cut / kRate);
    lp += k * (white - lp);
    float env = std::min(1.0f, time / std::max(t.attack, 1e-4f)) * std::exp(-time / t.decay);
    env *= std::min(1.0f, (t.dur - time) / 0.005f);
    b.s[static_cast<std::size_t>(begin + i)] += t.amp * env * lp;
  }
}

AudioClip Finish(const char* name, Buf& b, float peak) {
  float m = 0;
  for (float v : b.s) m = std::max(m, std::abs(v));
  if (m > 0)
    for (float& v : b.s) v *= peak / m;
  return AudioClip::FromFloat(name, b.s, 1);
}

}  // namespace eng::synth
