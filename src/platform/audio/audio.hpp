#pragma once
// Sound: clips by name (a game registers its own, synthesised or loaded),
// sources on scene objects, and the device that plays them. The default device is silent and records what was played,
// so headless runs and tests can read "what sounds played".
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/services/service_slot.hpp"

namespace eng {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 1;                   // 1 mono, 2 stereo (interleaved)
  std::vector<std::int16_t> samples;
  // Length of a stand-in with no samples: what a silent device is given, so
  // it can time the clip without anything being synthesised.
  int lengthFrames = 0;

  int frames() const {
    if (samples.empty()) return lengthFrames;
    return channels > 0 ? static_cast<int>(samples.size()) / channels : 0;
  }
  float duration() const { return sampleRate > 0 ? static_cast<float>(frames()) / static_cast<float>(sampleRate) : 0; }
  // From floats in -1..1 (clamped).
  static AudioClip FromFloat(std::string name, const std::vector<float>& interleaved, int channels,
                             int sampleRate = 44100);
};
using ClipPtr = std::shared_ptr<const AudioClip>;

// Clips by name; a synthesised one is made the first time it is played.
class ClipLibrary {
 public:
  using Synth = std::function<AudioClip()>;
  struct SynthOptions {
    // Known length: a silent device gets a sample-less stand-in of it and
    // nothing is synthesised.
    float seconds = 0;
    // Made on a worker thread (long clips such as music) so the frame that
    // first asks for it is not held up; until then the clip is pending.
    bool background = false;
  };
  static ClipLibrary& Instance();

  bool Has(const std::string& name) const;
  // Synthesised on first use; null for an unknown name (logged once). A
  // background clip is waited for here; see TryGet.
  ClipPtr Get(const std::string& name);
  // As Get, but a background clip still being made comes back null with
  // *pending set (and its making started).
  ClipPtr TryGet(const std::string& name, bool* pending);
  // What a silent device needs: the stand-in when the length is known, else
  // the clip itself.
  ClipPtr GetForSilence(const std::string& name);
  void Register(const std::string& name, AudioClip clip);
  void Register(const std::string& name, Synth synth);
  void Register(const std::string& name, Synth synth, SynthOptions options);
  std::vector<std::string> Names() const;

 private:
  ClipLibrary() = default;
  struct Entry {
    Synth synth;
    ClipPtr clip;
    SynthOptions options;
    ClipPtr standIn;
    std::shared_future<ClipPtr> making;  // a background synthesis in flight
  };
  Entry* Find(const std::string& name);
  static ClipPtr Make(const std::string& name, const Synth& synth);
  std::map<std::string, Entry> entries_;
  std::set<std::string> warned_;
};

using VoiceId = std::uint64_t;  // 0: nothing is playing

struct PlayedSound {
  std::string clip;
  float volume = 1;
  bool loop = false;
  float time = 0;  // engine unscaled time when it started (0 without an engine)
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual VoiceId Play(const ClipPtr& clip, float volume, bool loop) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual bool IsPlaying(VoiceId voice) const = 0;
  virtual void StopAll() = 0;
  // False when sound really comes out.
  virtual bool silent() const { return true; }

 protected:
  static VoiceId NextVoice();
};

// Plays nothing; remembers the latest starts. A one-shot counts as playing for
// its clip's length of engine time; a loop until stopped. Finished one-shots
// are dropped, so a long run keeps only what still plays.
class SilentAudioDevice : public AudioDevice {
 public:
  VoiceId Play(const ClipPtr& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsPlaying(VoiceId voice) const override;
  void StopAll() override { voices_.clear(); }

  // The newest kMaxPlayed starts at most, oldest first.
  const std::vector<PlayedSound>& played() const { return played_; }
  int Count(const std::string& clip) const;
  void ClearPlayed() { played_.clear(); }
  float VolumeOf(VoiceId voice) const;  // -1 when not playing
  std::size_t voices() const { return voices_.size(); }  // held, finished or not
  static constexpr std::size_t kMaxPlayed = 1024;

 private:
  void DropFinished();
  struct Voice {
    ClipPtr clip;
    float volume;
    bool loop;
    float start;
  };
  std::map<VoiceId, Voice> voices_;
  std::vector<PlayedSound> played_;
};

// The device every AudioSource plays through.
class Audio {
  using Slot = ServiceSlot<AudioDevice, SilentAudioDevice>;

 public:
  static AudioDevice& Get() { return Slot::Get(); }
  // Silences the outgoing device first. Null puts back a fresh silent device.
  static void Set(std::unique_ptr<AudioDevice> device);
  // The current device when it is the recording silent one, else null.
  static SilentAudioDevice* Silent();
};

class AudioSource : public Component {
 public:
  std::string clip;  // name in the clip library
  float volume = 1;  // 0..1
  bool loop = false;
  bool mute = false;  // a playing clip goes quiet; one-shots are skipped
  bool playOnAwake = false;

  // Restarts this source's own clip. A clip still being made starts as soon
  // as it is ready, and counts as playing meanwhile.
  void Play();
  void Stop();
  bool isPlaying() const;
  VoiceId voice() const { return voice_; }  // of the source's own clip; 0 when none
  // Overlaps freely with the source's clip and other one-shots. False when
  // nothing started (muted, inactive, an unknown clip, no voice free).
  bool PlayOneShot(const std::string& clipName, float volumeScale = 1);

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Sync();
  void StartVoice(const ClipPtr& c);
  VoiceId voice_ = 0;
  bool pending_ = false;  // asked to play; the clip is still being made
  float applied_ = -1;
  std::vector<VoiceId> shots_;
};

}  // namespace eng
