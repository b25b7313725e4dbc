#include "platform/backends/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/log.hpp"

namespace eng::sdl {

namespace {
constexpr int kChannels = 32;
}

MixerAudioDevice::MixerAudioDevice() {
  std::string reason;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
      reason = SDL_GetError();
    else
      ownsSubsystem_ = true;
  }
  if (reason.empty() && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) reason = Mix_GetError();
  if (reason.empty()) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) == 0) {
      reason = Mix_GetError();
      Mix_CloseAudio();
    } else {
      freq_ = freq;
      format_ = format;
      channels_ = channels;
      open_ = true;
    }
  }
  if (!open_) {
    if (reason.empty()) reason = "unknown error";
    Log::Warning(Str("Audio: no device, playing silently (", reason, ")"));
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    return;
  }
  Mix_AllocateChannels(kChannels);
  channelVoice_.assign(kChannels, 0);
  Log::Info(Str("Audio: ", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", " at ", freq_, " Hz, ",
                channels_, " channels"));
}

MixerAudioDevice::~MixerAudioDevice() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [clip, c] : chunks_) Mix_FreeChunk(c->chunk);
  chunks_.clear();
  Mix_CloseAudio();
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioDevice::ChunkFor(const ClipPtr& clip) {
  if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second->chunk;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->sampleRate, format_,
                        static_cast<Uint8>(channels_), freq_) < 0) {
    Log::Warning(Str("Audio: cannot convert ", clip->name, ": ", SDL_GetError()));
    return nullptr;
  }
  auto c = std::make_unique<Converted>();
  c->clip = clip;
  int bytes = static_cast<int>(clip->samples.size() * sizeof(std::int16_t));
  c->pcm.resize(static_cast<std::size_t>(bytes) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(c->pcm.data(), clip->samples.data(), static_cast<std::size_t>(bytes));
  cvt.buf = c->pcm.data();
  cvt.len = bytes;
  if (cvt.needed) {
    if (SDL_ConvertAudio(&cvt) != 0) {
      Log::Warning(Str("Audio: cannot convert ", clip->name, ": ", SDL_GetError()));
      return nullptr;
    }
    c->pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
  }
  c->chunk = Mix_QuickLoad_RAW(c->pcm.data(), static_cast<Uint32>(c->pcm.size()));
  if (!c->chunk) {
    Log::Warning(Str("Audio: cannot load ", clip->name, ": ", Mix_GetError()));
    return nullptr;
  }
  Mix_Chunk* chunk = c->chunk;
  chunks_[clip.get()] = std::move(c);
  return chunk;
}

VoiceId MixerAudioDevice::Play(const ClipPtr& clip, float volume, bool loop) {
  if (!clip) return 0;
  if (!open_) return fallback_.Play(clip, volume, loop);
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return 0;
  int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0) return 0;  // every channel busy: this one is dropped
  if (ch >= static_cast<int>(channelVoice_.size())) channelVoice_.resize(static_cast<std::size_t>(ch) + 1, 0);
  Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  VoiceId id = NextVoice();
  channelVoice_[static_cast<std::size_t>(ch)] = id;
  std::erase_if(voices_, [&](const auto& v) { return v.second.channel == ch; });
  voices_[id] = {ch, chunk};
  return id;
}

int MixerAudioDevice::ChannelOf(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return -1;
  int ch = it->second.channel;
  // The channel may since have finished and been reused by another voice.
  if (channelVoice_[static_cast<std::size_t>(ch)] != voice || !Mix_Playing(ch) || Mix_GetChunk(ch) != it->second.chunk)
    return -1;
  return ch;
}

void MixerAudioDevice::Stop(VoiceId voice) {
  if (!open_) return fallback_.Stop(voice);
  if (int ch = ChannelOf(voice); ch >= 0) Mix_HaltChannel(ch);
  voices_.erase(voice);
}

void MixerAudioDevice::SetVolume(VoiceId voice, float volume) {
  if (!open_) return fallback_.SetVolume(voice, volume);
  if (int ch = ChannelOf(voice); ch >= 0)
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

bool MixerAudioDevice::IsPlaying(VoiceId voice) const {
  if (!open_) return fallback_.IsPlaying(voice);
  return ChannelOf(voice) >= 0;
}

void MixerAudioDevice::StopAll() {
  if (!open_) return fallback_.StopAll();
  Mix_HaltChannel(-1);
  voices_.clear();
}

}  // namespace eng::sdl
