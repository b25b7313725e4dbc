/*
 * Turns clip names into sound. A source asks the library for a clip, hands it to the installed
 * device and keeps the voice id it gets back, with which it later stops the sound, changes its
 * volume or asks whether it still plays. A background clip may not be ready at first: the source
 * then stays pending and its Update asks again until the library delivers or gives up. With a
 * silent device the same path runs on engine time alone, using sample-less clips where the length
 * is known.
 */
#include "platform/audio/audio.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/target.hpp"

namespace eng {

// Scales by 32767 on both sides, so -1 becomes -32767 and never overflows 16 bits; 0.5 gives
// 16383.5, rounded to 16384.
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
  // Starts at 1 because 0 means no voice. The counter is shared by the devices that draw from it,
  // so an id left over from a replaced device does not name a new sound.
  static VoiceId next = 1;
  return next++;
}

namespace {
// Unscaled, so slowing or pausing game time does not stretch a sound. Without an engine the clock
// stands at 0, and a one-shot of any length counts as playing until it is stopped.
float EngineTime() { return Engine::Exists() ? Engine::Get().time().unscaledTime : 0; }
}  // namespace

void SilentAudioDevice::DropFinished() {
  std::erase_if(voices_, [&](const auto& kv) { return !IsPlaying(kv.first); });
}

VoiceId SilentAudioDevice::Play(const ClipPtr& clip, float volume, bool loop) {
  if (!clip) return 0;
  float now = EngineTime();
  // Nothing else would ever forget a one-shot that ran out.
  DropFinished();
  // Drops the older half in one go rather than one entry per start: at 1024 entries the oldest 512
  // leave, and the new one makes 513.
  if (played_.size() >= kMaxPlayed) played_.erase(played_.begin(), played_.begin() + kMaxPlayed / 2);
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
  // A one-shot that ran out may still be held until the next Play drops it, so being in the map is
  // not enough.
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

namespace {
// A silent device only times clips: it never needs their samples.
ClipPtr ClipFor(const std::string& name, bool* pending) {
  auto& lib = ClipLibrary::Instance();
  // Leaves *pending untouched, so callers must set it to false beforehand.
  if (Audio::Get().silent()) return lib.GetForSilence(name);
  // With no pending flag the caller cannot come back later, so Get is used and waits for a
  // background clip.
  return pending ? lib.TryGet(name, pending) : lib.Get(name);
}
}  // namespace

// The old voice is stopped first, even if the new name turns out to be unknown; the source is then
// silent.
void AudioSource::Play() {
  Stop();
  bool pending = false;
  ClipPtr c = ClipFor(clip, &pending);
  pending_ = pending;
  StartVoice(c);
}

void AudioSource::StartVoice(const ClipPtr& c) {
  if (!c) return;
  // A muted source still starts its voice, at volume 0, so unmuting joins the clip midway.
  // Remembering the value keeps Sync from sending it again.
  applied_ = mute ? 0 : volume;
  voice_ = Audio::Get().Play(c, applied_, loop);
}

// Clearing pending_ also cancels a start that was waiting for its clip. One-shots are left to
// ring; OnDisable stops those.
void AudioSource::Stop() {
  if (voice_) Audio::Get().Stop(voice_);
  voice_ = 0;
  pending_ = false;
}

bool AudioSource::isPlaying() const { return pending_ || (voice_ && Audio::Get().IsPlaying(voice_)); }

bool AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (mute || !isActiveAndEnabled()) return false;
  ClipPtr c = ClipFor(clipName, nullptr);
  if (!c) return false;
  auto& dev = Audio::Get();
  // Forgets finished one-shots here, so the list stays as short as what still sounds.
  std::erase_if(shots_, [&](VoiceId v) { return !dev.IsPlaying(v); });
  // The volume is fixed at the start: Sync follows the source's own voice only.
  VoiceId v = dev.Play(c, std::clamp(volume * volumeScale, 0.0f, 1.0f), false);
  if (v) shots_.push_back(v);
  return v != 0;
}

void AudioSource::Start() {
  // Skips the start if Play was called earlier, which would otherwise begin the clip again.
  if (playOnAwake && !isPlaying()) Play();
}

void AudioSource::Update() {
  // Looks the clip up afresh each frame, so the name, volume and loop flag used are those at the
  // moment it is ready. An unknown name ends the wait with nothing playing.
  if (pending_) {
    bool still = false;
    ClipPtr c = ClipFor(clip, &still);
    if (!still) {
      pending_ = false;
      StartVoice(c);
    }
  }
  Sync();
}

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

ClipLibrary::Entry* ClipLibrary::Find(const std::string& name) {
  if (name.empty()) return nullptr;
  auto it = entries_.find(name);
  if (it == entries_.end()) {
    // The insert succeeds only the first time, which keeps a name asked for every frame from
    // flooding the log.
    if (warned_.insert(name).second) Log::Warning(Str("Sound not found: ", name));
    return nullptr;
  }
  return &it->second;
}

ClipPtr ClipLibrary::Make(const std::string& name, const Synth& synth) {
  auto clip = std::make_shared<AudioClip>(synth());
  clip->name = name;
  return clip;
}

ClipPtr ClipLibrary::Get(const std::string& name) {
  Entry* e = Find(name);
  if (!e) return nullptr;
  // Waits for a worker still busy, or runs a deferred synthesis right here on the calling thread.
  if (!e->clip && e->making.valid()) e->clip = e->making.get();
  if (!e->clip && e->synth) e->clip = Make(name, e->synth);
  e->making = {};
  return e->clip;
}

namespace {
// Without threads a background clip is made on the game thread, by a deferred
// future run once the frame that first asked for it is on screen: the frame
// after the asking one draws first (a scene that asks while being built is
// drawn in the next frame). The frame each name was asked in:
std::map<std::string, std::uint64_t>& DeferredSince() {
  static std::map<std::string, std::uint64_t> asked;
  return asked;
}
std::uint64_t FrameNow() { return Engine::Exists() ? Engine::Get().time().frameCount : 0; }
}  // namespace

ClipPtr ClipLibrary::TryGet(const std::string& name, bool* pending) {
  *pending = false;
  Entry* e = Find(name);
  if (!e) return nullptr;
  if (e->clip || !e->synth || !e->options.background) return Get(name);
  if (!e->making.valid()) {
    const auto policy = ThreadsAllowed() ? std::launch::async : std::launch::deferred;
    // The name and synth are copied into the task, so the worker never touches the entry.
    e->making = std::async(policy, [name, synth = e->synth] { return Make(name, synth); }).share();
    DeferredSince()[name] = FrameNow();
  }
  // A zero wait only polls; it does not run a deferred task. Asked in frame 10, such a task reads
  // as pending in frames 10 and 11 and is run by Get from frame 12 on.
  auto status = e->making.wait_for(std::chrono::seconds(0));
  // With no engine there is no frame to keep free: it is made at once.
  if (status == std::future_status::deferred && Engine::Exists() && FrameNow() < DeferredSince()[name] + 2)
    status = std::future_status::timeout;
  if (status == std::future_status::timeout) {
    *pending = true;
    return nullptr;
  }
  DeferredSince().erase(name);
  return Get(name);
}

ClipPtr ClipLibrary::GetForSilence(const std::string& name) {
  Entry* e = Find(name);
  if (!e) return nullptr;
  // A clip already made is used as it is. Otherwise 1.5 seconds at 44100 become 66150 frames, from
  // which duration() gives 1.5 back.
  if (e->clip || !(e->options.seconds > 0)) return Get(name);
  if (!e->standIn) {
    auto s = std::make_shared<AudioClip>();
    s->name = name;
    s->lengthFrames = static_cast<int>(e->options.seconds * static_cast<float>(s->sampleRate));
    // Kept apart from the real clip, so Get still synthesises it if an audible device is installed
    // later.
    e->standIn = std::move(s);
  }
  return e->standIn;
}

void ClipLibrary::Register(const std::string& name, AudioClip clip) {
  clip.name = name;
  entries_[name] = {nullptr, std::make_shared<AudioClip>(std::move(clip)), {}, nullptr, {}};
}

void ClipLibrary::Register(const std::string& name, Synth synth) { Register(name, std::move(synth), SynthOptions{}); }

void ClipLibrary::Register(const std::string& name, Synth synth, SynthOptions options) {
  // Replaces the whole entry, so the next request synthesises anew, while clips already handed out
  // live on through their shared pointers. If a worker is making the old clip, dropping its future
  // here waits for it to finish.
  entries_[name] = {std::move(synth), nullptr, options, nullptr, {}};
}

std::vector<std::string> ClipLibrary::Names() const {
  std::vector<std::string> out;
  for (auto& [n, e] : entries_) out.push_back(n);
  return out;
}

}  // namespace eng
