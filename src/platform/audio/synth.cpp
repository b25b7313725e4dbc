/*
 * Tones and noise are added sample by sample into a shared buffer, so parts can overlap, and one
 * that runs past the buffer's end is cut off there. Once the parts are in, Finish fades the edges,
 * measures the sum with Loudness and scales it into a clip. Finish changes the buffer itself, so
 * it comes last.
 */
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
    // Phase is summed in cycles: taking it as time times f would bend the pitch of a glide or
    // vibrato.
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
  float lp[4] = {0, 0, 0, 0};
  const int poles = std::clamp(t.poles, 1, 4);
  int begin = static_cast<int>(t.start * kRate), n = static_cast<int>(t.dur * kRate);
  for (int i = 0; i < n && begin + i < static_cast<int>(b.s.size()); ++i) {
    float time = static_cast<float>(i) / kRate;
    seed = seed * 1664525u + 1013904223u;
    float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    float cut = t.cutoff1 > 0 ? t.cutoff0 + (t.cutoff1 - t.cutoff0) * time / t.dur : t.cutoff0;
    // Smoothing factor of one pole: a 2000 Hz cutoff gives about 0.25, a quarter of the way to the
    // input per sample.
    float k = 1 - std::exp(-kTau * cut / kRate);
    float v = white;
    for (int p = 0; p < poles; ++p) v = lp[p] += k * (v - lp[p]);
    float env = std::min(1.0f, time / std::max(t.attack, 1e-4f)) * std::exp(-time / t.decay);
    env *= std::min(1.0f, (t.dur - time) / 0.005f);
    b.s[static_cast<std::size_t>(begin + i)] += t.amp * env * v;
  }
}

float Loudness(const std::vector<float>& s) {
  const std::size_t window = kRate / 20, hop = kRate / 200;
  double best = 0;
  for (std::size_t at = 0; at < s.size(); at += hop) {
    std::size_t end = std::min(s.size(), at + window);
    double sum = 0;
    for (std::size_t i = at; i < end; ++i) sum += static_cast<double>(s[i]) * s[i];
    // Divided by the full window even when fewer samples remain, so a clip under 50 ms reads
    // quieter: 25 ms at a steady 0.5 gives about -9 dB, not -6.
    best = std::max(best, sum / static_cast<double>(window));
    if (end == s.size()) break;
  }
  return best > 0 ? static_cast<float>(10 * std::log10(best)) : -200.0f;
}

AudioClip Finish(const char* name, Buf& b, float loudnessDb) {
  // Whatever a tone left at the buffer's end fades out over its last 8 ms.
  const std::size_t in = kRate / 1000, out = std::min(b.s.size(), static_cast<std::size_t>(kRate * 8 / 1000));
  for (std::size_t i = 0; i < in && i < b.s.size(); ++i) b.s[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (std::size_t i = 0; i < out; ++i) b.s[b.s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
  float peak = 0;
  for (float v : b.s) peak = std::max(peak, std::abs(v));
  if (peak > 0) {
    float gain = std::pow(10.0f, (loudnessDb - Loudness(b.s)) / 20);
    // A clip at -20 dB asked for -14 needs a gain near 2, but a peak of 0.5 caps it at 1.24 and
    // leaves it quieter than asked.
    gain = std::min(gain, kPeak / peak);
    for (float& v : b.s) v *= gain;
  }
  return AudioClip::FromFloat(name, b.s, 1);
}

}  // namespace eng::synth
