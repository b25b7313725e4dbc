#include "feedback/game_clips.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/synth.hpp"

namespace cascade {

namespace {

using eng::AudioClip;
using namespace eng::synth;

// Note frequencies used below.
constexpr float C4 = 261.63f, Eb4 = 311.13f, G4 = 392.0f, C5 = 523.25f, E5 = 659.25f, G5 = 783.99f,
                A5 = 880.0f, C6 = 1046.5f, D6 = 1174.66f, E6 = 1318.5f, G6 = 1568.0f, C7 = 2093.0f, E7 = 2637.0f,
                G7 = 3136.0f;
const std::initializer_list<float> kBell = {1.0f, 0.3f, 0.12f, 0.05f};

void Arpeggio(Buf& b, std::initializer_list<float> notes, float step, float decay, float amp, float start = 0) {
  float t = start;
  for (float f : notes) {
    Tone(b, {.start = t, .dur = decay * 5, .f0 = f, .amp = amp, .decay = decay, .harmonics = kBell});
    t += step;
  }
}

// Loudness targets (short-term, dB below full scale): what plays on every
// move sits lowest, the rare celebrations highest, the music below them all.
constexpr float kSoft = -16, kMove = -15, kNormal = -14, kLoud = -12;

AudioClip Place() {
  Buf b(0.16f);
  Tone(b, {.dur = 0.15f, .f0 = 190, .f1 = 120, .amp = 0.8f, .attack = 0.002f, .decay = 0.04f, .harmonics = {1.0f, 0.5f}});
  Noise(b, {.dur = 0.04f, .amp = 0.4f, .decay = 0.01f, .cutoff0 = 2500, .poles = 2});
  return Finish("place", b, kSoft);
}

// A rising fourth of two bells.
AudioClip Merge() {
  Buf b(0.5f);
  Tone(b, {.dur = 0.4f, .f0 = E5, .amp = 0.5f, .decay = 0.12f, .harmonics = kBell});
  Tone(b, {.start = 0.07f, .dur = 0.42f, .f0 = A5, .amp = 0.5f, .decay = 0.15f, .harmonics = kBell});
  return Finish("merge", b, kNormal);
}

// A quick high run with a shimmer behind it.
AudioClip MergeWild() {
  Buf b(0.7f);
  Arpeggio(b, {C6, E6, G6, C7}, 0.06f, 0.1f, 0.4f);
  Noise(b, {.dur = 0.5f, .amp = 0.15f, .attack = 0.05f, .decay = 0.15f, .cutoff0 = 4000, .cutoff1 = 7000, .poles = 2});
  return Finish("merge_wild", b, kNormal);
}

// A low, round boom: doubly filtered noise over a falling thump.
AudioClip Bomb() {
  Buf b(0.8f);
  Noise(b, {.dur = 0.8f, .amp = 1, .decay = 0.18f, .cutoff0 = 900, .cutoff1 = 200, .poles = 2});
  Tone(b, {.dur = 0.6f, .f0 = 95, .f1 = 38, .amp = 0.8f, .decay = 0.16f});
  return Finish("bomb", b, kLoud);
}

// A card bursting as it flips away (the 2048, and every card a clear, a bomb
// or a lost game takes): a soft thump and a puff of air under a struck open
// chord. Short, since a lost game flips forty in a row.
AudioClip Big2048() {
  Buf b(0.7f);
  Tone(b, {.dur = 0.2f, .f0 = 160, .f1 = 80, .amp = 0.5f, .attack = 0.002f, .decay = 0.06f});
  Noise(b, {.dur = 0.16f, .amp = 0.35f, .attack = 0.002f, .decay = 0.05f, .cutoff0 = 2500, .cutoff1 = 600, .poles = 2});
  for (float f : {C5, G5, E6})
    Tone(b, {.dur = 0.65f, .f0 = f, .amp = 0.25f, .attack = 0.003f, .decay = 0.2f, .harmonics = kBell});
  return Finish("2048", b, kLoud);
}

// A soft whoosh that opens up.
AudioClip Discard() {
  Buf b(0.32f);
  Noise(b, {.dur = 0.3f, .amp = 1, .attack = 0.12f, .decay = 0.08f, .cutoff0 = 500, .cutoff1 = 3500, .poles = 2});
  return Finish("discard", b, kSoft);
}

// A faint swelling shimmer: it plays at every touch of a drop area, so it
// stays below the merge.
AudioClip OuterGlow() {
  Buf b(0.5f);
  Tone(b, {.dur = 0.48f, .f0 = E6, .amp = 0.3f, .attack = 0.1f, .decay = 0.15f, .vibrato = 0.01f});
  Tone(b, {.dur = 0.48f, .f0 = G6, .amp = 0.15f, .attack = 0.12f, .decay = 0.12f, .vibrato = 0.012f});
  return Finish("outer_glow", b, kMove);
}

// A short falling tick.
AudioClip Button() {
  Buf b(0.08f);
  Tone(b, {.dur = 0.07f, .f0 = 950, .f1 = 620, .amp = 0.6f, .attack = 0.001f, .decay = 0.018f, .harmonics = {1.0f, 0.2f}});
  return Finish("button", b, kSoft);
}

// A rising sweep that lands on an open fifth: unlike the fanfare's run.
AudioClip LevelUp() {
  Buf b(1.0f);
  Tone(b, {.dur = 0.26f, .f0 = 330, .f1 = 990, .amp = 0.35f, .attack = 0.02f, .decay = 0.5f, .harmonics = {1.0f, 0.0f, 0.25f}});
  Tone(b, {.start = 0.24f, .dur = 0.75f, .f0 = G5, .amp = 0.4f, .attack = 0.005f, .decay = 0.25f, .harmonics = kBell});
  Tone(b, {.start = 0.24f, .dur = 0.75f, .f0 = D6, .amp = 0.3f, .attack = 0.005f, .decay = 0.22f, .harmonics = kBell,
           .vibrato = 0.004f});
  return Finish("levelup", b, kNormal);
}

// An upward blip: something new to read.
AudioClip Popup() {
  Buf b(0.2f);
  Tone(b, {.dur = 0.18f, .f0 = 380, .f1 = 900, .amp = 0.5f, .attack = 0.005f, .decay = 0.06f, .harmonics = {1.0f, 0.15f}});
  return Finish("popup", b, kSoft);
}

AudioClip Undo() {
  Buf b(0.2f);
  Tone(b, {.dur = 0.18f, .f0 = 900, .f1 = 380, .amp = 0.5f, .attack = 0.005f, .decay = 0.06f, .harmonics = {1.0f, 0.15f}});
  return Finish("undo", b, kSoft);
}

// Two hollow knocks, the second lower: the card sits down. It plays on
// nearly every move, so it stays below the merge.
AudioClip NoMerge() {
  Buf b(0.3f);
  const std::initializer_list<float> hollow = {1.0f, 0.0f, 0.3f, 0.0f, 0.15f};
  Tone(b, {.dur = 0.13f, .f0 = 220, .f1 = 190, .amp = 0.6f, .attack = 0.002f, .decay = 0.05f, .harmonics = hollow});
  Tone(b, {.start = 0.11f, .dur = 0.18f, .f0 = 165, .amp = 0.5f, .decay = 0.07f, .harmonics = hollow});
  return Finish("no_merge", b, kMove);
}

// Two dull low buzzes: the column will not take the card.
AudioClip Refuse() {
  Buf b(0.2f);
  const std::initializer_list<float> dull = {1.0f, 0.5f, 0.3f, 0.15f};
  Tone(b, {.dur = 0.07f, .f0 = 150, .f1 = 130, .amp = 0.5f, .attack = 0.002f, .decay = 0.03f, .harmonics = dull});
  Tone(b, {.start = 0.09f, .dur = 0.09f, .f0 = 140, .f1 = 110, .amp = 0.45f, .attack = 0.002f, .decay = 0.035f,
           .harmonics = dull});
  return Finish("refuse", b, kMove);
}

// A slow fall in minor.
AudioClip GameOver() {
  Buf b(1.3f);
  Arpeggio(b, {G4, Eb4, C4}, 0.22f, 0.2f, 0.4f);
  return Finish("game_over", b, kNormal);
}

// Sparkles tumbling over a warm chord that swells in.
AudioClip ThemeUnlock() {
  Buf b(1.1f);
  Arpeggio(b, {C7, G6, E7, C7, G7}, 0.045f, 0.12f, 0.22f);
  for (float f : {C5, E5, G5})
    Tone(b, {.start = 0.05f, .dur = 1.0f, .f0 = f, .amp = 0.2f, .attack = 0.12f, .decay = 0.35f, .harmonics = kBell});
  return Finish("theme_unlock", b, kNormal);
}

// A slow pad of four chords. Each chord's swell wraps around the end of the
// buffer, so the loop has no seam.
constexpr float kChord = 3.0f;
constexpr float kMusicSeconds = 4 * kChord;

AudioClip Music() {
  const std::vector<std::vector<float>> chords = {
      {130.81f, 164.81f, 196.0f, 246.94f},  // Cmaj7
      {110.0f, 164.81f, 196.0f, 261.63f},   // Am7
      {87.31f, 220.0f, 261.63f, 329.63f},   // Fmaj7
      {98.0f, 146.83f, 246.94f, 329.63f},   // G6
  };
  const int frames = static_cast<int>(kChord * static_cast<float>(chords.size()) * kRate);
  constexpr int kTable = 4096;
  std::vector<float> sine(kTable + 1);
  for (int i = 0; i <= kTable; ++i) sine[static_cast<std::size_t>(i)] = std::sin(kTau * static_cast<float>(i) / kTable);
  auto Sin = [&](double phase) {
    double f = (phase - std::floor(phase)) * kTable;
    int i = static_cast<int>(f);
    float t = static_cast<float>(f - i);
    return sine[static_cast<std::size_t>(i)] * (1 - t) + sine[static_cast<std::size_t>(i + 1)] * t;
  };
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
  const int window = static_cast<int>(2 * kChord * kRate);
  for (std::size_t c = 0; c < chords.size(); ++c) {
    int begin = static_cast<int>((static_cast<float>(c) - 0.5f) * kChord * kRate);
    for (float f : chords[c]) {
      for (int ch = 0; ch < 2; ++ch) {
        // Slightly different detune per side makes the pad wide.
        double fa = f * (ch ? 1.0031 : 0.9972), fb = f * (ch ? 0.9985 : 1.0018);
        for (int i = 0; i < window; ++i) {
          double t = static_cast<double>(i) / kRate;
          float env = 0.5f - 0.5f * std::cos(kTau * static_cast<float>(i) / static_cast<float>(window));
          float v = 0.5f * (Sin(fa * t) + Sin(fb * t)) + 0.15f * Sin(2 * fa * t);
          int at = ((begin + i) % frames + frames) % frames;
          out[static_cast<std::size_t>(at) * 2 + static_cast<std::size_t>(ch)] += 0.1f * env * v;
        }
      }
    }
  }
  // Under the effects: about 8 dB below the softest of them.
  float m = 0;
  for (float v : out) m = std::max(m, std::abs(v));
  if (m > 0)
    for (float& v : out) v *= 0.25f / m;
  return AudioClip::FromFloat("music", out, 2);
}

}  // namespace

void RegisterGameClips() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each with its length (as its buffer above is sized), so that a silent
  // device needs none of them made; the music is made off the game thread.
  struct Made {
    const char* name;
    AudioClip (*synth)();
    float seconds;
  };
  static constexpr Made kClips[] = {
      {"place", Place, 0.16f},       {"merge", Merge, 0.5f},        {"merge_wild", MergeWild, 0.7f},
      {"bomb", Bomb, 0.8f},          {"2048", Big2048, 0.7f},       {"discard", Discard, 0.32f},
      {"outer_glow", OuterGlow, 0.5f}, {"button", Button, 0.08f},   {"levelup", LevelUp, 1.0f},
      {"popup", Popup, 0.2f},        {"undo", Undo, 0.2f},          {"no_merge", NoMerge, 0.3f},
      {"game_over", GameOver, 1.3f}, {"theme_unlock", ThemeUnlock, 1.1f}, {"refuse", Refuse, 0.2f},
  };
  auto& lib = eng::ClipLibrary::Instance();
  for (const Made& m : kClips) lib.Register(m.name, eng::ClipLibrary::Synth(m.synth), {.seconds = m.seconds});
  lib.Register("music", eng::ClipLibrary::Synth(Music), {.seconds = kMusicSeconds, .background = true});
}

}  // namespace cascade
