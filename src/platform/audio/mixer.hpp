#pragma once
// The software mix behind a real audio device: voices summed in floating
// point, then a look-ahead limiter, so that any pile of overlapping sounds
// stays under full scale instead of clipping. Pure computation: the device
// calls Render from its audio thread and guards the calls itself.
#include <cstdint>
#include <vector>

#include "platform/audio/audio.hpp"

namespace eng {

// Holds the sum under the ceiling. The gain needed by every frame is known
// `lookahead` frames before the frame is heard: the gain falls smoothly over
// that time instead of jumping at the peak, and climbs back slowly after it.
class Limiter {
 public:
  Limiter(int channels, int sampleRate, float ceiling = 0.89f, float lookaheadSeconds = 0.0015f,
          float releaseSeconds = 0.12f);
  // In place, frames interleaved; the output lags the input by latency() frames.
  void Process(float* samples, int frames);
  int latency() const { return window_ - 1; }
  float ceiling() const { return ceiling_; }
  // The gain on the frame last put out (1 when nothing is held back).
  float gain() const { return gain_; }

 private:
  int channels_;
  int window_;
  float ceiling_;
  float release_;
  float held_ = 1;  // the released floor of the window minimum
  float gain_ = 1;
  long long n_ = 0;
  std::vector<float> delay_;  // window_ frames
  std::vector<float> floor_;  // the last window_ released minima, for their mean
  double floorSum_ = 0;
  // The window's minimum of the needed gains: a ring of (frame, gain) rising from front to back.
  std::vector<std::pair<long long, float>> queue_;
  int qFront_ = 0, qSize_ = 0;
};

class SoftMixer {
 public:
  explicit SoftMixer(int channels = 2, int sampleRate = 44100);

  // A clip of any channel count (mono goes to every channel) at any rate,
  // under the id the device gave it. False for no clip.
  bool Play(VoiceId id, const ClipPtr& clip, float volume, bool loop);
  // Fades out over a few milliseconds rather than cut (a cut clicks); it
  // counts as stopped at once.
  void Stop(VoiceId voice);
  void SetVolume(VoiceId voice, float volume);
  bool IsPlaying(VoiceId voice) const;
  void StopAll();
  int voices() const;

  // Frames of interleaved 16-bit output.
  void Render(std::int16_t* out, int frames);
  const Limiter& limiter() const { return limiter_; }

 private:
  struct Voice {
    VoiceId id;
    ClipPtr clip;
    double position = 0;  // in the clip's frames
    double step = 1;      // clip frames per output frame
    bool loop = false;
    float gain = 0;       // now, ramped toward target
    float target = 1;
    bool stopping = false;
  };
  void MixVoice(Voice& v, float* buf, int frames);
  int channels_;
  int rate_;
  float ramp_;  // gain change per frame
  std::vector<Voice> voices_;
  std::vector<float> buf_;
  Limiter limiter_;
};

}  // namespace eng
