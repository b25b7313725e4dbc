#pragma once
// Sound through Web Audio: the same clips and the same mixer as the desktop
// (platform/audio/mixer.hpp), pulled block by block by a script node on the
// page's main thread, so no lock is needed. Browsers hold a new audio context
// until the first touch or key; it is resumed then, and suspended while the
// page is hidden. Without Web Audio it says so once and plays silently
// (still recording what was played).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/mixer.hpp"

namespace eng::web {

class WebAudioDevice : public AudioDevice {
 public:
  WebAudioDevice();
  ~WebAudioDevice() override;
  WebAudioDevice(const WebAudioDevice&) = delete;
  WebAudioDevice& operator=(const WebAudioDevice&) = delete;

  bool silent() const override { return !open_; }
  VoiceId Play(const ClipPtr& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsPlaying(VoiceId voice) const override;
  void StopAll() override;

  // The script node asks for the next block: interleaved stereo, 16-bit.
  const std::int16_t* Render(int frames);

 private:
  bool open_ = false;
  std::unique_ptr<SoftMixer> mixer_;
  std::vector<std::int16_t> block_;
  SilentAudioDevice fallback_;
};

}  // namespace eng::web
