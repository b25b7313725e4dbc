#include "platform/backends/sdl/sdl_audio.hpp"

#include <SDL.h>

#include <cstdint>

#include "platform/core/log.hpp"

namespace eng::sdl {

SdlAudioDevice::SdlAudioDevice() {
  std::string reason;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
      reason = SDL_GetError();
    else
      ownsSubsystem_ = true;
  }
  // No changes allowed: SDL converts to whatever the hardware takes, and the
  // mix is always 16-bit stereo at 44.1 kHz, as the clips are made.
  if (reason.empty()) {
    SDL_AudioSpec want{}, have{};
    want.freq = freq_;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels_);
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Fill;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      reason = SDL_GetError();
    } else {
      freq_ = have.freq;
      channels_ = have.channels;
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
  SDL_PauseAudioDevice(device_, 0);
  Log::Info(Str("Audio: ", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", " at ", freq_, " Hz, ",
                channels_, " channels"));
}

SdlAudioDevice::~SdlAudioDevice() {
  if (!open_) return;
  SDL_CloseAudioDevice(device_);
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Fill(void* self, unsigned char* stream, int bytes) {
  auto* dev = static_cast<SdlAudioDevice*>(self);
  std::lock_guard guard(dev->lock_);
  int frames = bytes / static_cast<int>(sizeof(std::int16_t)) / dev->channels_;
  dev->mixer_->Render(reinterpret_cast<std::int16_t*>(stream), frames);
}

VoiceId SdlAudioDevice::Play(const ClipPtr& clip, float volume, bool loop) {
  if (!clip) return 0;
  if (!open_) return fallback_.Play(clip, volume, loop);
  VoiceId id = NextVoice();
  std::lock_guard guard(lock_);
  return mixer_->Play(id, clip, volume, loop) ? id : 0;
}

void SdlAudioDevice::Stop(VoiceId voice) {
  if (!open_) return fallback_.Stop(voice);
  std::lock_guard guard(lock_);
  mixer_->Stop(voice);
}

void SdlAudioDevice::SetVolume(VoiceId voice, float volume) {
  if (!open_) return fallback_.SetVolume(voice, volume);
  std::lock_guard guard(lock_);
  mixer_->SetVolume(voice, volume);
}

bool SdlAudioDevice::IsPlaying(VoiceId voice) const {
  if (!open_) return fallback_.IsPlaying(voice);
  std::lock_guard guard(lock_);
  return mixer_->IsPlaying(voice);
}

void SdlAudioDevice::StopAll() {
  if (!open_) return fallback_.StopAll();
  std::lock_guard guard(lock_);
  mixer_->StopAll();
}

}  // namespace eng::sdl
