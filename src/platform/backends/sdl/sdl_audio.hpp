#pragma once
// Sound through SDL's own audio device. Every voice is summed by our own mixer
// (platform/audio/mixer.hpp) in the device's callback, so overlaps go
// through one limiter instead of clipping channel by channel.
// Without a usable audio device it says so once and behaves as the silent
// device (which still records what was played).
#include <memory>
#include <mutex>

#include "platform/audio/audio.hpp"
#include "platform/audio/mixer.hpp"

namespace eng::sdl {

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice();
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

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
  // SDL's audio thread asks for the next block here.
  static void Fill(void* self, unsigned char* stream, int bytes);

  bool open_ = false;
  unsigned device_ = 0;  // SDL_AudioDeviceID
  bool ownsSubsystem_ = false;
  int freq_ = 44100, channels_ = 2;
  // The audio thread renders while the game thread starts and stops voices.
  mutable std::mutex lock_;
  std::unique_ptr<SoftMixer> mixer_;
  SilentAudioDevice fallback_;
};

}  // namespace eng::sdl
