#include "platform/backends/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>

#include "platform/core/log.hpp"

namespace eng::sdl {

MixerAudioDevice::MixerAudioDevice() {
  std::string reason;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
      reason = SDL_GetError();
    else
      ownsSubsystem_ = true;
  }
  // No changes allowed: SDL converts to whatever the hardware takes, and the
  // mix is always 16-bit stereo at 44.1 kHz, as the clips are made.
  if (reason.empty() && Mix_OpenAudioDevice(freq_, AUDIO_S16SYS, channels_, 1024, nullptr, 0) != 0)
    reason = Mix_GetError();
  if (reason.empty()) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) == 0 || format != AUDIO_S16SYS) {
      reason = format != AUDIO_S16SYS ? "not 16-bit" : Mix_GetError();
      Mix_CloseAudio();
    } else {
      freq_ = freq;
      channels_ = channels;
      open_ = true;
    }
  }
  if (!open_) {
    if (reason.empty()) reason = "unknown error";
    Log::Warning(Str("Audio: no device, playing silently (", reason, ")"));
    // Left running: quitting it joins the backend's device-watching thread,
    // which sleeps in 100 ms steps, and that wait would hold up the first
    // frame. An idle subsystem costs nothing until the process ends.
    ownsSubsystem_ = false;
    return;
  }
  mixer_ = std::make_unique<SoftMixer>(channels_, freq_);
  Mix_HookMusic(&MixerAudioDevice::Fill, this);
  Log::Info(Str("Audio: ", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", " at ", freq_, " Hz, ",
                channels_, " channels"));
}

MixerAudioDevice::~MixerAudioDevice() {
  if (!open_) return;
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioDevice::Fill(void* self, unsigned char* stream, int bytes) {
  auto* dev = static_cast<MixerAudioDevice*>(self);
  std::lock_guard guard(dev->lock_);
  int frames = bytes / static_cast<int>(sizeof(std::int16_t)) / dev->channels_;
  dev->mixer_->Render(reinterpret_cast<std::int16_t*>(stream), frames);
}

VoiceId MixerAudioDevice::Play(const ClipPtr& clip, float volume, bool loop) {
  if (!clip) return 0;
  if (!open_) return fallback_.Play(clip, volume, loop);
  VoiceId id = NextVoice();
  std::lock_guard guard(lock_);
  return mixer_->Play(id, clip, volume, loop) ? id : 0;
}

void MixerAudioDevice::Stop(VoiceId voice) {
  if (!open_) return fallback_.Stop(voice);
  std::lock_guard guard(lock_);
  mixer_->Stop(voice);
}

void MixerAudioDevice::SetVolume(VoiceId voice, float volume) {
  if (!open_) return fallback_.SetVolume(voice, volume);
  std::lock_guard guard(lock_);
  mixer_->SetVolume(voice, volume);
}

bool MixerAudioDevice::IsPlaying(VoiceId voice) const {
  if (!open_) return fallback_.IsPlaying(voice);
  std::lock_guard guard(lock_);
  return mixer_->IsPlaying(voice);
}

void MixerAudioDevice::StopAll() {
  if (!open_) return fallback_.StopAll();
  std::lock_guard guard(lock_);
  mixer_->StopAll();
}

}  // namespace eng::sdl
