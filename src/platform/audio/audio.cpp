#include "platform/audio/audio.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace eng {

AudioClip AudioClip::FromFloat(std::string name, const std::vector<float>& interleaved, int channels, int sampleRate) {
  AudioClip c;
  c.name = std::move(name);
  c.channels = channels;
  c.sampleRate = sampleRate;
  c.samples.resize(interleaved.size());
  for (std::size_t i = 0; i < interleaved.size(); ++i)
    c.samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(interleaved[i], -1.0f, 1.0f) * 32767));
  return c;
}

// ------------------------------------------------------------ devices

VoiceId AudioDevice::NextVoice() {
  static VoiceId next = 1;
  return next++;
}

namespace {
float EngineTime() { return Engine::Exists() ? Engine::Get().time().unscaledTime : 0; }
}  // namespace

VoiceId SilentAudioDevice::Play(const ClipPtr& clip, float volume, bool loop) {
  if (!clip) return 0;
  float now = EngineTime();
  played_.push_back({clip->name, volume, loop, now});
  VoiceId id = NextVoice();
  voices_[id] = {clip, volume, loop, now};
  return id;
}

void SilentAudioDevice::Stop(VoiceId voice) { voices_.erase(voice); }

void SilentAudioDevice::SetVolume(VoiceId voice, float volume) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

bool SilentAudioDevice::IsPlaying(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  const Voice& v = it->second;
  return v.loop || EngineTime() - v.start < v.clip->duration();
}

float SilentAudioDevice::VolumeOf(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && IsPlaying(voice) ? it->second.volume : -1;
}

int SilentAudioDevice::Count(const std::string& clip) const {
  return static_cast<int>(std::count_if(played_.begin(), played_.end(), [&](const PlayedSound& p) { return p.clip == clip; }));
}

void Audio::Set(std::unique_ptr<AudioDevice> device) {
  Slot::Get().StopAll();
  Slot::Set(std::move(device));
}

SilentAudioDevice* Audio::Silent() { return dynamic_cast<SilentAudioDevice*>(&Slot::Get()); }

// ------------------------------------------------------------ sources

void AudioSource::Play() {
  Stop();
  ClipPtr c = ClipLibrary::Instance().Get(clip);
  if (!c) return;
  applied_ = mute ? 0 : volume;
  voice_ = Audio::Get().Play(c, applied_, loop);
}

void AudioSource::Stop() {
  if (voice_) Audio::Get().Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const { return voice_ && Audio::Get().IsPlaying(voice_); }

bool AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (mute || !isActiveAndEnabled()) return false;
  ClipPtr c = ClipLibrary::Instance().Get(clipName);
  if (!c) return false;
  auto& dev = Audio::Get();
  std::erase_if(shots_, [&](VoiceId v) { return !dev.IsPlaying(v); });
  VoiceId v = dev.Play(c, std::clamp(volume * volumeScale, 0.0f, 1.0f), false);
  if (v) shots_.push_back(v);
  return v != 0;
}

void AudioSource::Start() {
  if (playOnAwake && !isPlaying()) Play();
}

void AudioSource::Update() { Sync(); }

void AudioSource::Sync() {
  float want = mute ? 0 : std::clamp(volume, 0.0f, 1.0f);
  if (voice_ && want != applied_) {
    Audio::Get().SetVolume(voice_, want);
    applied_ = want;
  }
}

void AudioSource::OnDisable() {
  Stop();
  for (VoiceId v : shots_) Audio::Get().Stop(v);
  shots_.clear();
}

void AudioSource::OnDestroy() { OnDisable(); }

// ------------------------------------------------------------ library

ClipLibrary& ClipLibrary::Instance() {
  static ClipLibrary lib;
  return lib;
}

bool ClipLibrary::Has(const std::string& name) const { return entries_.count(name) > 0; }

ClipPtr ClipLibrary::Get(const std::string& name) {
  if (name.empty()) return nullptr;
  auto it = entries_.find(name);
  if (it == entries_.end()) {
    if (warned_.insert(name).second) Log::Warning(Str("Sound not found: ", name));
    return nullptr;
  }
  Entry& e = it->second;
  if (!e.clip && e.synth) {
    auto clip = std::make_shared<AudioClip>(e.synth());
    clip->name = name;
    e.clip = std::move(clip);
  }
  return e.clip;
}

void ClipLibrary::Register(const std::string& name, AudioClip clip) {
  clip.name = name;
  entries_[name] = {nullptr, std::make_shared<AudioClip>(std::move(clip))};
}

void ClipLibrary::Register(const std::string& name, Synth synth) { entries_[name] = {std::move(synth), nullptr}; }

std::vector<std::string> ClipLibrary::Names() const {
  std::vector<std::string> out;
  for (auto& [n, e] : entries_) out.push_back(n);
  return out;
}

}  // namespace eng
