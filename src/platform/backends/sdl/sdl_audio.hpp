#pragma once
// Sound through SDL_mixer's device. Every voice is summed by our own mixer
// (platform/audio/mixer.hpp), hooked in as SDL_mixer's music stream, so
// overlaps go through one limiter instead of clipping channel by channel.
// Without a usable audio device it says so once and behaves as the silent
// device (which still records what was played).
#include <memory>
#include <mutex>

#include "platform/audio/audio.hpp"
#include "platform/audio/mixer.hpp"

namespace eng::sdl {

class MixerAudioDevice : public AudioDevice {
 public:
  MixerAudioDevice();
  ~MixerAudioDevice() override;
  MixerAudioDevice(const MixerAudioDevice&) = delete;
  MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

  bool open() const { return open_; }
  bool silent() const override { return !open_; }
  // What the silent fallback recorded (only while there is no device).
  const SilentAudioDevice& fallback() const { return fallback_; }

  VoiceId Play(const ClipPtr& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsPlaying(VoiceId voice) const override;
  void StopAll() override;

 private:
  // SDL_mixer's audio thread asks for the next block here.
  static void Fill(void* self, unsigned char* stream, int bytes);

  bool open_ = false;
  bool ownsSubsystem_ = false;
  int freq_ = 44100, channels_ = 2;
  // The audio thread renders while the game thread starts and stops voices.
  mutable std::mutex lock_;
  std::unique_ptr<SoftMixer> mixer_;
  SilentAudioDevice fallback_;
};

}  // namespace eng::sdl
