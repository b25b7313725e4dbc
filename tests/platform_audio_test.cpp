/*
 * Checks the audio layer from the clip library up through sources and devices to the software
 * mixer. Tests on the AudioTest fixture play AudioSource components into a recording silent device
 * and move time by hand with Engine::Frame, so they need neither hardware nor real waiting. The
 * mixer tests render samples straight from SoftMixer and measure them, while the device tests open
 * SDL with a driver named in the environment. The clip library and the current device belong to
 * the process, so tests register their clips before playing and put the default device back when
 * they replace it.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/backends/sdl/sdl_audio.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"

using namespace eng;

namespace {

using cascade::testsupport::EnvVar;

// The engine has no sounds of its own; its tests bring theirs, as a game does.
std::vector<float> Tone(float seconds, int channels) {
  // The seconds are cut to whole frames before the channels multiply them, so the samples always
  // form complete frames: 2 seconds in stereo is 88200 frames and 176400 samples.
  std::vector<float> s(static_cast<std::size_t>(seconds * 44100) * static_cast<std::size_t>(channels));
  // Integer division turns the sample index into its frame index, so samples 6 and 7 of a stereo
  // tone both take the value of frame 3 and the two sides are equal.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(static_cast<float>(i / static_cast<std::size_t>(channels)) * 0.06f);
  return s;
}

// Lengths matter to the tests that step time: blip 0.1 s, thud 0.3 s, chime 1 s and loop 2 s. Only
// loop is stereo. Several tests call this in one process, so registering a name again has to be
// harmless.
void RegisterTestClips() {
  auto& lib = ClipLibrary::Instance();
  lib.Register("blip", AudioClip::FromFloat("blip", Tone(0.1f, 1), 1));
  lib.Register("thud", AudioClip::FromFloat("thud", Tone(0.3f, 1), 1));
  lib.Register("chime", AudioClip::FromFloat("chime", Tone(1.0f, 1), 1));
  lib.Register("loop", AudioClip::FromFloat("loop", Tone(2.0f, 2), 2));
}

TEST(AudioClips, SynthesisedOnFirstPlayOnceUnderTheirNames) {
  auto& lib = ClipLibrary::Instance();
  int made = 0;
  // The factory counts its runs. It also gives its clip another name on purpose, to show that the
  // registered name replaces it.
  lib.Register("hum", ClipLibrary::Synth([&made] {
    ++made;
    return AudioClip::FromFloat("anything", Tone(0.2f, 1), 1);
  }));
  EXPECT_TRUE(lib.Has("hum"));
  EXPECT_EQ(made, 0) << "nothing is made before it is asked for";
  ClipPtr c = lib.Get("hum");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name, "hum") << "the library's name wins";
  EXPECT_NEAR(c->duration(), 0.2f, 1e-3f);
  // The second Get must return the same pointer, which together with the count shows the clip is
  // kept and not made again.
  EXPECT_EQ(lib.Get("hum"), c);
  EXPECT_EQ(made, 1);
}

class AudioTest : public ::testing::Test {
 protected:
  Engine e;
  LogCapture log;
  // Borrowed from Audio, which owns the device. A test that sets another device must work with
  // that one and leave this pointer alone.
  SilentAudioDevice* dev = nullptr;
  AudioSource* sfx = nullptr;
  AudioSource* bgm = nullptr;

  void SetUp() override {
    Log::SetConsole(false);
    RegisterTestClips();
    Audio::Set(std::make_unique<SilentAudioDevice>());
    dev = Audio::Silent();
    // Both sources sit on one object, so deactivating that object reaches the effects and the
    // music together.
    GameObject* go = e.CreateObject("Sound");
    sfx = &go->AddComponent<AudioSource>();
    bgm = &go->AddComponent<AudioSource>();
    bgm->clip = "loop";
    bgm->loop = true;
    bgm->volume = 0.5f;
  }
  // Runs before the fixture's members are destroyed, so the device is replaced while the engine
  // and its sources still exist.
  void TearDown() override { Audio::Set(nullptr); }
};

TEST_F(AudioTest, OneShotsAreRecordedAndOverlap) {
  ASSERT_NE(dev, nullptr);
  sfx->PlayOneShot("blip");
  e.Frame(0.05f);
  sfx->PlayOneShot("blip", 0.5f);
  sfx->PlayOneShot("thud");
  ASSERT_EQ(dev->played().size(), 3u);
  EXPECT_EQ(dev->Count("blip"), 2);
  EXPECT_EQ(dev->played()[1].volume, 0.5f);
  EXPECT_FALSE(dev->played()[0].loop);
  EXPECT_FALSE(sfx->isPlaying()) << "one-shots are not the source's own clip";

  // A missing sound adds no start to the record, and asking twice logs only once, so a sound
  // missing in a busy game can't flood the log.
  sfx->PlayOneShot("no_such_sound");
  sfx->PlayOneShot("no_such_sound");
  EXPECT_EQ(dev->played().size(), 3u);
  EXPECT_EQ(log.Count("Sound not found: no_such_sound"), 1);
}

TEST_F(AudioTest, MusicLoopsUntilStoppedAndFollowsVolumeAndMute) {
  bgm->Play();
  ASSERT_EQ(dev->Count("loop"), 1);
  EXPECT_TRUE(dev->played().back().loop);
  EXPECT_EQ(dev->played().back().volume, 0.5f);
  // Forty seconds is twenty times round the 2 second clip, so a source that timed the loop like a
  // one-shot would have ended.
  for (int i = 0; i < 40; ++i) e.Frame(1.0f);  // longer than the clip
  EXPECT_TRUE(bgm->isPlaying());

  bgm->mute = true;
  e.Frame(0.02f);
  EXPECT_TRUE(bgm->isPlaying()) << "muted music keeps its place";
  sfx->mute = true;
  sfx->PlayOneShot("blip");
  EXPECT_EQ(dev->Count("blip"), 0) << "a muted source plays no one-shots";
  bgm->mute = false;
  bgm->volume = 0.8f;
  e.Frame(0.02f);
  EXPECT_TRUE(bgm->isPlaying());

  bgm->Stop();
  EXPECT_FALSE(bgm->isPlaying());
  // Playing after a stop is a new start, hence the second record. It carries 0.8, the volume set
  // while the first voice was still running.
  bgm->Play();
  EXPECT_EQ(dev->Count("loop"), 2);
  EXPECT_EQ(dev->played().back().volume, 0.8f);
}

TEST_F(AudioTest, VolumeChangesReachThePlayingVoice) {
  bgm->Play();
  e.Frame(0.02f);
  // Looks the voice up at each call and asks the device, not the source, what volume is in force.
  // Every change below is followed by a frame, in which the source passes it on.
  auto volumeNow = [&] { return dev->VolumeOf(bgm->voice()); };
  EXPECT_FLOAT_EQ(volumeNow(), 0.5f);
  bgm->mute = true;
  e.Frame(0.02f);
  EXPECT_FLOAT_EQ(volumeNow(), 0.0f);
  bgm->mute = false;
  bgm->volume = 0.25f;
  e.Frame(0.02f);
  EXPECT_FLOAT_EQ(volumeNow(), 0.25f);
}

TEST_F(AudioTest, OneShotsEndAfterTheirLengthAndDisablingStopsEverything) {
  float len = ClipLibrary::Instance().Get("chime")->duration();
  sfx->clip = "chime";
  sfx->Play();
  EXPECT_TRUE(sfx->isPlaying());
  // Half the clip, then a whole length more: at 1.5 lengths the source's own clip must be over,
  // since it doesn't loop.
  e.Frame(len * 0.5f);
  EXPECT_TRUE(sfx->isPlaying());
  e.Frame(len);
  EXPECT_FALSE(sfx->isPlaying());

  bgm->Play();
  // The object is reached through the effects source, yet the music stops too, because both are
  // its components.
  sfx->gameObject()->SetActive(false);
  EXPECT_FALSE(bgm->isPlaying());
  sfx->PlayOneShot("blip");
  EXPECT_EQ(dev->Count("blip"), 0) << "an inactive source is silent";
}

TEST_F(AudioTest, PlayOnAwakeStartsAtStart) {
  auto& src = e.CreateObject("Ambience")->AddComponent<AudioSource>();
  src.clip = "loop";
  src.loop = true;
  src.playOnAwake = true;
  // Adding the component and setting the flag starts nothing by itself; the first frame does, so
  // the fields can still be filled in after AddComponent.
  EXPECT_EQ(dev->Count("loop"), 0);
  e.Frame(0.02f);
  EXPECT_EQ(dev->Count("loop"), 1);
  EXPECT_TRUE(src.isPlaying());
}


// ------------------------------------------------------------ software mix

// Renders n frames of stereo from the mixer.
std::vector<std::int16_t> Render(SoftMixer& m, int frames) {
  // Stereo is interleaved: frame f has its left sample at 2f and its right at 2f + 1, so the
  // buffer holds twice as many samples as frames.
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
  m.Render(out.data(), frames);
  return out;
}

// The start is a sample index, not a frame index. Samples widen to int before abs, so -32768 gives
// 32768 without overflow. Both channels count, and an empty range gives 0.
int PeakOf(const std::vector<std::int16_t>& s, std::size_t from = 0) {
  int p = 0;
  for (std::size_t i = from; i < s.size(); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
  return p;
}

// A mono sine at a chosen pitch, with the phase advancing by hz / 44100 of a turn per frame. It
// skips the library, so the mixer tests share no registered clips.
ClipPtr ToneClip(float amplitude, float seconds, float hz = 440) {
  std::vector<float> s(static_cast<std::size_t>(seconds * 44100));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = amplitude * std::sin(static_cast<float>(i) * hz * 2 * 3.14159265f / 44100);
  return std::make_shared<AudioClip>(AudioClip::FromFloat("tone", s, 1));
}

TEST(SoftMix, AQuietVoiceComesThroughUntouchedOnBothSides) {
  SoftMixer m;
  ClipPtr tone = ToneClip(0.4f, 0.2f);
  ASSERT_TRUE(m.Play(1, tone, 0.5f, false));
  // The clip is 8820 frames; the 200 more leave room for its end, which comes out late by the
  // limiter's latency.
  auto out = Render(m, 44100 / 5 + 200);
  const int lag = m.limiter().latency();
  for (int f = 0; f < tone->frames(); f += 97) {
    // The stored samples are already on the 16-bit scale, so only the voice volume is applied: a
    // peak near 13100 should come out near 6550. The tolerance of 2 allows for rounding.
    int want = std::lround(tone->samples[static_cast<std::size_t>(f)] * 0.5f);
    EXPECT_NEAR(out[static_cast<std::size_t>(f + lag) * 2], want, 2) << f;
    EXPECT_EQ(out[static_cast<std::size_t>(f + lag) * 2], out[static_cast<std::size_t>(f + lag) * 2 + 1]);
  }
  EXPECT_FLOAT_EQ(m.limiter().gain(), 1.0f);
  EXPECT_FALSE(m.IsPlaying(1)) << "a one-shot ends with its clip";
}

// Twenty full-scale voices at once: the sum would be twenty times full scale.
TEST(SoftMix, APileOfLoudVoicesStaysUnderTheCeilingAndRecovers) {
  SoftMixer m;
  // The pitches run from 237 to 940 Hz, so the voices drift in and out of step and the limiter
  // meets a changing sum, not one scaled sine.
  for (VoiceId v = 1; v <= 20; ++v) m.Play(v, ToneClip(0.95f, 0.3f, 200.0f + 37.0f * v), 1, false);
  auto loud = Render(m, 44100 / 2);
  const int ceiling = static_cast<int>(m.limiter().ceiling() * 32767) + 1;
  EXPECT_LE(PeakOf(loud), ceiling);
  EXPECT_GT(PeakOf(loud), ceiling * 9 / 10) << "held at the ceiling, not far under it";
  // The pile lasts 0.3 s of the 0.5 s rendered, so this tone plays alone. Only its second half is
  // measured, which gives the gain half a second to rise; the peak should then be about 9830.
  m.Play(30, ToneClip(0.3f, 1.0f), 1, false);
  auto after = Render(m, 44100);
  EXPECT_NEAR(PeakOf(after, after.size() / 2), 0.3 * 32767, 200) << "the gain comes back once the pile is gone";
}

TEST(SoftMix, StopFadesOutAndLoopsRunOnWithoutASeam) {
  SoftMixer m;
  ClipPtr tone = ToneClip(0.5f, 0.1f, 450);  // 45 whole periods: the loop is seamless in itself
  ASSERT_TRUE(m.Play(7, tone, 1, true));
  auto running = Render(m, 44100 / 2);
  int maxStep = 0;
  // Compares left samples only, one frame apart, starting at frame 400 so the voice's beginning
  // isn't judged. Half a second covers the 4410 frame clip about five times, so several loop seams
  // are inside the range.
  for (std::size_t i = 2 * 400; i < running.size(); i += 2)
    maxStep = std::max(maxStep, std::abs(running[i] - running[i - 2]));
  EXPECT_LT(maxStep, 1300) << "a sine of this size steps at most about 1030 per frame";
  EXPECT_TRUE(m.IsPlaying(7));
  m.Stop(7);
  EXPECT_FALSE(m.IsPlaying(7)) << "stopped at once for the caller";
  // Stop answers the caller at once, but the fade exists only in what is rendered next. These 882
  // frames are 20 ms: no step may click, the last 10 ms must be zero, and only then is the voice
  // count checked.
  auto tail = Render(m, 44100 / 50);
  for (std::size_t i = 2; i < tail.size(); i += 2) EXPECT_LT(std::abs(tail[i] - tail[i - 2]), 1300);
  EXPECT_EQ(PeakOf(tail, tail.size() / 2), 0) << "silent within a few milliseconds";
  EXPECT_EQ(m.voices(), 0);
}

TEST(AudioDevice, WithoutADeviceItSaysSoOnceAndPlaysSilently) {
  LogCapture log;
  Log::SetConsole(false);
  // Has to be set before the device is built, because SDL reads the driver's name when its audio
  // starts.
  EnvVar driver("SDL_AUDIODRIVER", "cascade_no_such_driver");
  RegisterTestClips();
  {
    Audio::Set(std::make_unique<sdl::SdlAudioDevice>());
    auto* mixer = dynamic_cast<sdl::SdlAudioDevice*>(&Audio::Get());
    ASSERT_NE(mixer, nullptr);
    EXPECT_FALSE(mixer->open());
    EXPECT_TRUE(mixer->silent());
    Engine e;
    auto& src = e.CreateObject("Sound")->AddComponent<AudioSource>();
    src.PlayOneShot("blip");
    src.PlayOneShot("thud");
    src.clip = "loop";
    src.loop = true;
    src.Play();
    EXPECT_TRUE(src.isPlaying());
    // All three starts, two one-shots and the loop, land in the fallback's record, so game code
    // sees playing sources as usual.
    EXPECT_EQ(mixer->fallback().played().size(), 3u);
    Audio::Set(nullptr);
  }
  // Counted after three sounds, so the message comes once for the device and not once per sound.
  EXPECT_EQ(log.Count("Audio: no device, playing silently ("), 1);
  EXPECT_NE(Audio::Silent(), nullptr) << "back to the silent default";
}

// SDL's dummy driver consumes sound at the real rate without hardware, so the
// mixer's own path (conversion, channels, stop) runs here too.
TEST(AudioDevice, MixerPlaysAndStopsOnARealDriver) {
  LogCapture log;
  Log::SetConsole(false);
  EnvVar driver("SDL_AUDIODRIVER", "dummy");
  RegisterTestClips();
  sdl::SdlAudioDevice mixer;
  if (!mixer.open()) GTEST_SKIP() << "no dummy audio driver in this SDL";
  EXPECT_FALSE(mixer.silent());
  auto& lib = ClipLibrary::Instance();
  VoiceId music = mixer.Play(lib.Get("loop"), 0.5f, true);
  VoiceId a = mixer.Play(lib.Get("blip"), 1, false);
  VoiceId b = mixer.Play(lib.Get("blip"), 1, false);
  // A started voice has a nonzero id, and two plays of one clip get different ids, which is what
  // lets one be stopped below without the other.
  ASSERT_NE(music, 0u);
  ASSERT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(mixer.IsPlaying(a));
  EXPECT_TRUE(mixer.IsPlaying(b)) << "the same clip overlaps itself";
  mixer.Stop(a);
  EXPECT_FALSE(mixer.IsPlaying(a));
  EXPECT_TRUE(mixer.IsPlaying(b));
  EXPECT_TRUE(mixer.IsPlaying(music));
  mixer.StopAll();
  EXPECT_FALSE(mixer.IsPlaying(music));
  EXPECT_EQ(log.Count("Audio: no device"), 0);
}

// SDL's disk driver writes what the device is handed: the mix reaches it
// through the device's own callback, and a still mix is silence.
TEST(AudioDevice, WhatIsPlayedReachesTheDevice) {
  Log::SetConsole(false);
  cascade::testsupport::TempDir dir{"cascade-disk-audio"};
  const std::string file = dir / "out.raw";
  EnvVar driver("SDL_AUDIODRIVER", "disk");
  EnvVar out("SDL_DISKAUDIOFILE", file.c_str());
  RegisterTestClips();
  // Returns the loudest sample written, or -1 if the device didn't open or the file is empty. The
  // first run plays nothing and decides whether to skip; the second must then produce sound.
  auto loudest = [&](bool play) {
    {
      // The inner block closes the device before the file is read, so the output is finished by
      // then.
      sdl::SdlAudioDevice dev;
      if (!dev.open()) return -1;
      if (play) dev.Play(ClipLibrary::Instance().Get("chime"), 1, false);
      // Real time has to pass for the driver to ask for sound. The chime lasts a second, so it is
      // still sounding at the end of this wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    auto bytes = files::ReadAll(file).value_or("");
    int peak = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      std::int16_t s;
      // Copied byte by byte because the text buffer isn't an array of 16-bit samples; the loop
      // bound drops an odd last byte.
      std::memcpy(&s, bytes.data() + i, 2);
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return bytes.empty() ? -1 : peak;
  };
  const int silent = loudest(false);
  if (silent < 0) GTEST_SKIP() << "no disk audio driver in this SDL";
  EXPECT_EQ(silent, 0);
  EXPECT_GT(loudest(true), 1000);
}

}  // namespace

// ------------------------------------------------------------ what is kept

TEST_F(AudioTest, SilentDeviceForgetsFinishedOneShotsAndKeepsTheNewestStarts) {
  bgm->Play();
  float len = ClipLibrary::Instance().Get("blip")->duration();
  for (int i = 0; i < 200; ++i) {
    sfx->PlayOneShot("blip");
    // Each step is 60 ms of a 100 ms blip, so a start overlaps only the one before it, which is
    // gone by the next step.
    e.Frame(len * 0.6f);
  }
  // At most the two blips still sounding, besides the music.
  EXPECT_LE(dev->voices(), 3u);
  EXPECT_TRUE(bgm->isPlaying()) << "a loop is never finished";

  // These starts alone fill the record, so the chime goes past the limit and an old entry has to
  // give way to it.
  for (std::size_t i = 0; i < SilentAudioDevice::kMaxPlayed; ++i) sfx->PlayOneShot("thud");
  sfx->PlayOneShot("chime");
  EXPECT_LE(dev->played().size(), SilentAudioDevice::kMaxPlayed);
  EXPECT_EQ(dev->played().back().clip, "chime") << "the newest start is kept";
}

// After days of frames (73 hours at 120 a second) a float clock no longer
// moves; one-shots must still end, or every later start keeps them all.
TEST_F(AudioTest, OneShotsStillEndAfterDaysOfPlay) {
  // At 345600 seconds neighbouring floats are 1/32 s apart, so adding 1/120 s, less than half that
  // gap, would leave a float clock where it was.
  e.Frame(4 * 24 * 3600.0f);
  for (int i = 0; i < 100; ++i) {
    sfx->PlayOneShot("blip");
    for (int f = 0; f < 60; ++f) e.Frame(1.0f / 120);
  }
  EXPECT_LE(dev->voices(), 2u);
  // The loop runs 100 times 60 frames, or 50 seconds; asking for 40 shows the clock moved while
  // leaving room for rounding.
  EXPECT_GT(e.time().unscaledTime, 4 * 24 * 3600.0f + 40);
}

TEST_F(AudioTest, SilentDeviceTimesAClipOfKnownLengthWithoutMakingIt) {
  int made = 0;
  ClipLibrary::Instance().Register("sweep", ClipLibrary::Synth([&made] {
                                     ++made;
                                     return AudioClip::FromFloat("sweep", Tone(0.5f, 1), 1);
                                   }),
                                   {.seconds = 0.5f});
  // The silent device needs only the length, which was declared at registration, so 0.3 s is
  // inside the clip and 0.6 s is past it.
  sfx->clip = "sweep";
  sfx->Play();
  EXPECT_TRUE(sfx->isPlaying());
  EXPECT_EQ(dev->Count("sweep"), 1);
  e.Frame(0.3f);
  EXPECT_TRUE(sfx->isPlaying());
  e.Frame(0.3f);
  EXPECT_FALSE(sfx->isPlaying()) << "over after its declared length";
  EXPECT_EQ(made, 0) << "nothing synthesised for a silent device";
  EXPECT_EQ(ClipLibrary::Instance().Get("sweep")->frames(), ClipLibrary::Instance().GetForSilence("sweep")->frames());
  EXPECT_EQ(made, 1);
}

// Plays nothing but says it does: where clips must really be made.
class AudibleTestDevice : public SilentAudioDevice {
 public:
  // Sources and library treat a silent device as a reason not to make clips; answering false
  // brings the real path back while starts are still recorded.
  bool silent() const override { return false; }
};

TEST_F(AudioTest, ABackgroundClipIsMadeOffTheGameThreadAndStartsWhenReady) {
  Audio::Set(std::make_unique<AudibleTestDevice>());
  auto* audible = dynamic_cast<AudibleTestDevice*>(&Audio::Get());
  std::promise<void> go;
  // Holds the factory until the test lets go, so the check that nothing has started yet doesn't
  // depend on thread timing. A factory run on the game thread would wait here for ever, since that
  // thread gives the release.
  std::shared_future<void> release = go.get_future().share();
  std::atomic<bool> offThread{false};
  const auto game = std::this_thread::get_id();
  ClipLibrary::Instance().Register("pad", ClipLibrary::Synth([&, release] {
                                     release.wait();
                                     offThread = std::this_thread::get_id() != game;
                                     return AudioClip::FromFloat("pad", Tone(1.0f, 2), 2);
                                   }),
                                   {.seconds = 1.0f, .background = true});
  bgm->clip = "pad";
  bgm->Play();
  e.Frame(0.02f);
  // A source counts as playing from the moment it is asked, even though the device has not yet
  // been given a voice.
  EXPECT_TRUE(bgm->isPlaying()) << "on its way";
  EXPECT_EQ(audible->Count("pad"), 0);
  go.set_value();
  // Waits at least 5 ms a turn and runs a frame each time, so the finished clip can be picked up;
  // 400 turns give it about two seconds before the test fails.
  for (int i = 0; i < 400 && audible->Count("pad") == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    e.Frame(0.02f);
  }
  EXPECT_EQ(audible->Count("pad"), 1);
  EXPECT_TRUE(offThread);
  EXPECT_TRUE(audible->played().back().loop);

  // Stopped while still being made: it does not start later.
  ClipLibrary::Instance().Register("pad", ClipLibrary::Synth([] { return AudioClip::FromFloat("pad", Tone(0.2f, 2), 2); }),
                                   {.seconds = 0.2f, .background = true});
  bgm->Play();
  bgm->Stop();
  // Gives the short clip time to be finished, so the frame after it would start the sound if the
  // stop had been forgotten. The count stays at the one start from the first part.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  e.Frame(0.02f);
  EXPECT_EQ(audible->Count("pad"), 1);
  EXPECT_FALSE(bgm->isPlaying());
}

// Where there are no threads the clip is made on the game thread, but not in
// the frame that first draws the scene asking for it.
TEST_F(AudioTest, WithoutThreadsABackgroundClipIsMadeAfterTheFirstFrame) {
  // Must stay in scope for the whole test, as the clip is asked for and made under it.
  cascade::testsupport::NoThreads noThreads;
  Audio::Set(std::make_unique<AudibleTestDevice>());
  auto* audible = dynamic_cast<AudibleTestDevice*>(&Audio::Get());
  int made = 0;
  bool onGameThread = false;
  const auto game = std::this_thread::get_id();
  ClipLibrary::Instance().Register("pad", ClipLibrary::Synth([&] {
                                     ++made;
                                     onGameThread = std::this_thread::get_id() == game;
                                     return AudioClip::FromFloat("pad", Tone(1.0f, 2), 2);
                                   }),
                                   {.seconds = 1.0f, .background = true});
  bgm->clip = "pad";
  bgm->Play();  // as a scene being built asks, before the frame that draws it
  e.Frame(0.02f);
  EXPECT_EQ(made, 0) << "the first frame is not held up";
  EXPECT_TRUE(bgm->isPlaying()) << "on its way";
  // The second frame both makes the clip and starts it, so the delay is one frame and no further.
  e.Frame(0.02f);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(onGameThread);
  EXPECT_EQ(audible->Count("pad"), 1);
  EXPECT_TRUE(audible->played().back().loop);
  // More frames must neither make the clip again nor start a second voice over the first.
  for (int i = 0; i < 3; ++i) e.Frame(0.02f);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(audible->Count("pad"), 1);
}
