// The built-in clips, synthesised from sines and filtered noise: short,
// soft-edged and quiet enough to overlap.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "platform/audio/audio.hpp"

namespace eng {

namespace {

// Must equal the default rate of AudioClip::FromFloat, since the clips here are handed over
// without naming one.
constexpr int kRate = 44100;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

// A mono mix that tones and noises add themselves to. Its length is fixed up front: 0.5 seconds
// hold 22050 samples.
struct Buf {
  std::vector<float> s;
  explicit Buf(float seconds) : s(static_cast<std::size_t>(seconds * kRate), 0.0f) {}
};

// The clips fill this with designated initialisers, which must follow the order of the fields, so
// moving a field breaks them.
struct ToneSpec {
  float start = 0, dur = 0.2f;
  float f0 = 440, f1 = 0;  // glide to f1 when set
  float amp = 0.5f;
  float attack = 0.004f;
  float decay = 0.1f;      // exponential time constant, seconds
  std::initializer_list<float> harmonics = {1.0f};
  float vibrato = 0;       // depth, fraction of the frequency
};

// Adds to what the buffer holds, so calls can be layered in any order. Samples beyond the end of
// the buffer are dropped.
void Tone(Buf& b, const ToneSpec& t) {
  int begin = static_cast<int>(t.start * kRate), n = static_cast<int>(t.dur * kRate);
  double phase = 0;
  for (int i = 0; i < n && begin + i < static_cast<int>(b.s.size()); ++i) {
    float time = static_cast<float>(i) / kRate;
    // Glides by equal ratios, as the ear hears pitch: from 380 to 900 the halfway point is about
    // 585, not 640.
    float f = t.f1 > 0 ? t.f0 * std::pow(t.f1 / t.f0, time / t.dur) : t.f0;
    if (t.vibrato > 0) f *= 1 + t.vibrato * std::sin(kTau * 6 * time);
    // The phase is summed step by step because the frequency changes; computing it as frequency
    // times time would make the wave jump in pitch during a glide or vibrato.
    phase += f / kRate;
    // The decay runs from the note's start, not from the end of the attack, so a long attack never
    // reaches full level. The lower bound on the attack avoids dividing by zero.
    float env = std::min(1.0f, time / std::max(t.attack, 1e-4f)) * std::exp(-time / t.decay);
    env *= std::min(1.0f, (t.dur - time) / 0.005f);  // no click at the end
    float v = 0;
    int k = 1;
    // The weights belong to 1, 2, 3... times the base frequency in order; a weight of 0 skips that
    // multiple.
    for (float h : t.harmonics) v += h * std::sin(kTau * static_cast<float>(phase * k++));
    b.s[static_cast<std::size_t>(begin + i)] += t.amp * env * v;
  }
}

struct NoiseSpec {
  float start = 0, dur = 0.2f;
  float amp = 0.5f;
  float attack = 0.002f;
  float decay = 0.05f;
  float cutoff0 = 2000, cutoff1 = 0;  // one-pole low pass, sweeping to cutoff1 when set
};

void Noise(Buf& b, const NoiseSpec& t) {
  // A fixed seed gives the same noise on each call, so a clip comes out alike every time it is
  // made.
  std::uint32_t seed = 0x9e3779b9u;
  float lp = 0;
  int begin = static_cast<int>(t.start * kRate), n = static_cast<int>(t.dur * kRate);
  for (int i = 0; i < n && begin + i < static_cast<int>(b.s.size()); ++i) {
    float time = static_cast<float>(i) / kRate;
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, which keeps the result from -1 up to just under 1.
    float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    // Sweeps in equal steps of frequency, unlike the ratio glide of Tone.
    float cut = t.cutoff1 > 0 ? t.cutoff0 + (t.cutoff1 - t.cutoff0) * time / t.dur : t.cutoff0;
    // The share of the gap to the white noise closed per sample: a cutoff of 2000 gives about
    // 0.25, and a higher one follows faster and sounds brighter.
    float k = 1 - std::exp(-kTau * cut / kRate);
    lp += k * (white - lp);
    float env = std::min(1.0f, time / std::max(t.attack, 1e-4f)) * std::exp(-time / t.decay);
    env *= std::min(1.0f, (t.dur - time) / 0.005f);
    b.s[static_cast<std::size_t>(begin + i)] += t.amp * env * lp;
  }
}

// Scales the loudest sample to the given peak, so the amp values above only balance the layers
// within one clip. Button's single tone has amp 0.6 yet ends at 0.45. An all-zero buffer is left
// alone to avoid dividing by zero.
AudioClip Finish(const char* name, Buf& b, float peak = 0.6f) {
  float m = 0;
  for (float v : b.s) m = std::max(m, std::abs(v));
  if (m > 0)
    for (float& v : b.s) v *= peak / m;
  return AudioClip::FromFloat(name, b.s, 1);
}

// Note frequencies used below.
constexpr float C4 = 261.63f, Eb4 = 311.13f, G4 = 392.0f, C5 = 523.25f, E5 = 659.25f,
                G5 = 783.99f, A5 = 880.0f, C6 = 1046.5f, E6 = 1318.5f, G6 = 1568.0f, C7 = 2093.0f;
const std::initializer_list<float> kBell = {1.0f, 0.3f, 0.12f, 0.05f};

void Arpeggio(Buf& b, std::initializer_list<float> notes, float step, float decay, float amp, float start = 0) {
  float t = start;
  for (float f : notes) {
    // Five time constants take a note down to under 1% of its level before it ends. As that is far
    // longer than a step, the notes ring over one another.
    Tone(b, {.start = t, .dur = decay * 5, .f0 = f, .amp = amp, .decay = decay, .harmonics = kBell});
    t += step;
  }
}

AudioClip Place() {
  Buf b(0.16f);
  Tone(b, {.dur = 0.15f, .f0 = 190, .f1 = 120, .amp = 0.8f, .attack = 0.002f, .decay = 0.04f, .harmonics = {1.0f, 0.5f}});
  Noise(b, {.dur = 0.04f, .amp = 0.4f, .decay = 0.01f, .cutoff0 = 2500});
  return Finish("place", b, 0.5f);
}

AudioClip Merge() {
  Buf b(0.5f);
  Tone(b, {.dur = 0.4f, .f0 = E5, .amp = 0.5f, .decay = 0.12f, .harmonics = kBell});
  // Enters while the first note still rings, and ends at 0.49 s, just inside the buffer.
  Tone(b, {.start = 0.07f, .dur = 0.42f, .f0 = A5, .amp = 0.5f, .decay = 0.15f, .harmonics = kBell});
  return Finish("merge", b);
}

AudioClip MergeWild() {
  Buf b(0.7f);
  Arpeggio(b, {C6, E6, G6, C7}, 0.06f, 0.12f, 0.4f);
  Noise(b, {.dur = 0.5f, .amp = 0.15f, .attack = 0.05f, .decay = 0.15f, .cutoff0 = 6000, .cutoff1 = 12000});
  return Finish("merge_wild", b);
}

AudioClip Bomb() {
  Buf b(0.8f);
  // The cutoff falls while the noise fades, so the blast grows duller as it dies away.
  Noise(b, {.dur = 0.8f, .amp = 1, .decay = 0.18f, .cutoff0 = 900, .cutoff1 = 200});
  Tone(b, {.dur = 0.6f, .f0 = 95, .f1 = 38, .amp = 0.8f, .decay = 0.16f});
  return Finish("bomb", b, 0.75f);
}

AudioClip Big2048() {
  Buf b(1.2f);
  Arpeggio(b, {C5, E5, G5, C6}, 0.08f, 0.25f, 0.35f);
  // 0.32 s is four arpeggio steps of 0.08, so this held pair comes in one step after the last of
  // the four notes.
  Tone(b, {.start = 0.32f, .dur = 0.85f, .f0 = C6, .amp = 0.3f, .attack = 0.02f, .decay = 0.35f, .harmonics = kBell});
  Tone(b, {.start = 0.32f, .dur = 0.85f, .f0 = E6, .amp = 0.2f, .attack = 0.02f, .decay = 0.35f, .harmonics = kBell});
  return Finish("2048", b, 0.65f);
}

AudioClip Discard() {
  Buf b(0.32f);
  // With the attack longer than the decay the level swells to its highest at 0.08 s, at about a
  // quarter of amp, and then falls; Finish makes up the loudness.
  Noise(b, {.dur = 0.3f, .amp = 1, .attack = 0.12f, .decay = 0.08f, .cutoff0 = 600, .cutoff1 = 5000});
  return Finish("discard", b, 0.45f);
}

AudioClip OuterGlow() {
  Buf b(0.5f);
  // The two tones waver at the same rate but by different depths; 0.01 of this one is about 13 Hz
  // either way.
  Tone(b, {.dur = 0.48f, .f0 = E6, .amp = 0.3f, .attack = 0.1f, .decay = 0.15f, .vibrato = 0.01f});
  Tone(b, {.dur = 0.48f, .f0 = G6, .amp = 0.15f, .attack = 0.12f, .decay = 0.12f, .vibrato = 0.012f});
  return Finish("outer_glow", b, 0.35f);
}

AudioClip Button() {
  Buf b(0.08f);
  Tone(b, {.dur = 0.07f, .f0 = 950, .f1 = 620, .amp = 0.6f, .attack = 0.001f, .decay = 0.018f, .harmonics = {1.0f, 0.2f}});
  return Finish("button", b, 0.45f);
}

AudioClip LevelUp() {
  Buf b(1.0f);
  Arpeggio(b, {G4, C5, E5, G5, C6}, 0.07f, 0.18f, 0.35f);
  return Finish("levelup", b);
}

AudioClip Popup() {
  Buf b(0.2f);
  Tone(b, {.dur = 0.18f, .f0 = 380, .f1 = 900, .amp = 0.5f, .attack = 0.005f, .decay = 0.06f, .harmonics = {1.0f, 0.15f}});
  return Finish("popup", b, 0.45f);
}

AudioClip Undo() {
  Buf b(0.2f);
  // Popup's glide turned round, with the other settings equal, so the two sound like a pair.
  Tone(b, {.dur = 0.18f, .f0 = 900, .f1 = 380, .amp = 0.5f, .attack = 0.005f, .decay = 0.06f, .harmonics = {1.0f, 0.15f}});
  return Finish("undo", b, 0.45f);
}

AudioClip NoMerge() {
  Buf b(0.3f);
  // Only odd multiples sound: the first note begins with 220, 660 and 1100 Hz.
  const std::initializer_list<float> hollow = {1.0f, 0.0f, 0.3f, 0.0f, 0.15f};
  Tone(b, {.dur = 0.13f, .f0 = 220, .f1 = 190, .amp = 0.5f, .decay = 0.06f, .harmonics = hollow});
  Tone(b, {.start = 0.11f, .dur = 0.18f, .f0 = 165, .amp = 0.5f, .decay = 0.07f, .harmonics = hollow});
  return Finish("no_merge", b, 0.45f);
}

AudioClip GameOver() {
  Buf b(1.3f);
  Arpeggio(b, {G4, Eb4, C4}, 0.22f, 0.28f, 0.4f);
  return Finish("game_over", b);
}

AudioClip ThemeUnlock() {
  Buf b(1.0f);
  Arpeggio(b, {C6, G6, E6, C7}, 0.05f, 0.2f, 0.3f);
  Tone(b, {.start = 0.2f, .dur = 0.75f, .f0 = C5, .amp = 0.25f, .attack = 0.03f, .decay = 0.3f, .harmonics = kBell});
  Tone(b, {.start = 0.2f, .dur = 0.75f, .f0 = G5, .amp = 0.2f, .attack = 0.03f, .decay = 0.3f, .harmonics = kBell});
  return Finish("theme_unlock", b);
}

// A slow pad of four chords. Each chord's swell wraps around the end of the
// buffer, so the loop has no seam.
AudioClip Music() {
  constexpr float kChord = 3.0f;
  const std::vector<std::vector<float>> chords = {
      {130.81f, 164.81f, 196.0f, 246.94f},  // Cmaj7
      {110.0f, 164.81f, 196.0f, 261.63f},   // Am7
      {87.31f, 220.0f, 261.63f, 329.63f},   // Fmaj7
      {98.0f, 146.83f, 246.94f, 329.63f},   // G6
  };
  // Four chords of 3 seconds make 529200 frames, the length of one loop.
  const int frames = static_cast<int>(kChord * static_cast<float>(chords.size()) * kRate);
  constexpr int kTable = 4096;
  // One entry more than the table's period, so that reading i + 1 stays in range when i is 4095.
  std::vector<float> sine(kTable + 1);
  for (int i = 0; i <= kTable; ++i) sine[static_cast<std::size_t>(i)] = std::sin(kTau * static_cast<float>(i) / kTable);
  // Takes the phase in whole cycles, not radians, and blends the two nearest entries. The table
  // spares millions of calls to std::sin.
  auto Sin = [&](double phase) {
    double f = (phase - std::floor(phase)) * kTable;
    int i = static_cast<int>(f);
    float t = static_cast<float>(f - i);
    return sine[static_cast<std::size_t>(i)] * (1 - t) + sine[static_cast<std::size_t>(i + 1)] * t;
  };
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
  // Twice the chord spacing, so each chord overlaps its neighbours by half a window. Two such
  // swells half a window apart add up to 1, which keeps the overall level even.
  const int window = static_cast<int>(2 * kChord * kRate);
  for (std::size_t c = 0; c < chords.size(); ++c) {
    // Starts half a chord early so the swell peaks in the middle of the chord's own 3 seconds. The
    // first chord begins at -1.5 s and peaks at 1.5 s.
    int begin = static_cast<int>((static_cast<float>(c) - 0.5f) * kChord * kRate);
    for (float f : chords[c]) {
      for (int ch = 0; ch < 2; ++ch) {
        // Slightly different detune per side makes the pad wide.
        double fa = f * (ch ? 1.0031 : 0.9972), fb = f * (ch ? 0.9985 : 1.0018);
        for (int i = 0; i < window; ++i) {
          double t = static_cast<double>(i) / kRate;
          float env = 0.5f - 0.5f * std::cos(kTau * static_cast<float>(i) / static_cast<float>(window));
          float v = 0.5f * (Sin(fa * t) + Sin(fb * t)) + 0.15f * Sin(2 * fa * t);
          // The remainder of a negative number is negative in C++, hence the second step: -66150
          // becomes 463050, which is 10.5 s into the loop.
          int at = ((begin + i) % frames + frames) % frames;
          out[static_cast<std::size_t>(at) * 2 + static_cast<std::size_t>(ch)] += 0.1f * env * v;
        }
      }
    }
  }
  // One peak is taken over both sides, so scaling keeps the stereo balance.
  float m = 0;
  for (float v : out) m = std::max(m, std::abs(v));
  if (m > 0)
    for (float& v : out) v *= 0.35f / m;
  return AudioClip::FromFloat("music", out, 2);
}

}  // namespace

ClipLibrary& ClipLibrary::Instance() {
  static ClipLibrary lib;
  return lib;
}

// Stores only the functions; no sample is computed here. No options are given, so a silent device
// has no known length to use and makes the real clip, and TryGet makes even the music at once
// instead of in the background.
ClipLibrary::ClipLibrary() {
  Register("place", Synth(Place));
  Register("merge", Synth(Merge));
  Register("merge_wild", Synth(MergeWild));
  Register("bomb", Synth(Bomb));
  Register("2048", Synth(Big2048));
  Register("discard", Synth(Discard));
  Register("outer_glow", Synth(OuterGlow));
  Register("button", Synth(Button));
  Register("levelup", Synth(LevelUp));
  Register("popup", Synth(Popup));
  Register("undo", Synth(Undo));
  Register("no_merge", Synth(NoMerge));
  Register("game_over", Synth(GameOver));
  Register("theme_unlock", Synth(ThemeUnlock));
  Register("music", Synth(Music));
}

}  // namespace eng
