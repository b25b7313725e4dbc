#pragma once
// Sound through SDL_mixer. Without a usable audio device it says so once and
// behaves as the silent device (which still records what was played).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"

struct Mix_Chunk;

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
  struct Converted {
    ClipPtr clip;  // keeps the source alive while its chunk exists
    std::vector<unsigned char> pcm;
    Mix_Chunk* chunk = nullptr;
  };
  struct Voice {
    int channel;
    Mix_Chunk* chunk;
  };
  Mix_Chunk* ChunkFor(const ClipPtr& clip);
  int ChannelOf(VoiceId voice) const;

  bool open_ = false;
  bool ownsSubsystem_ = false;
  int freq_ = 44100, channels_ = 2;
  unsigned short format_ = 0;
  std::map<const AudioClip*, std::unique_ptr<Converted>> chunks_;
  std::map<VoiceId, Voice> voices_;
  std::vector<VoiceId> channelVoice_;
  SilentAudioDevice fallback_;
};

}  // namespace eng::sdl
