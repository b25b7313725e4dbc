#include <gtest/gtest.h>

#include "test_support.hpp"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/backends/sdl/sdl_audio.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

using namespace eng;

namespace {

using cascade::testsupport::EnvVar;

// Every clip the game asks for by name.
const std::vector<std::string> kGameClips = {"place", "merge", "merge_wild", "bomb", "2048", "discard", "outer_glow",
                                             "button", "levelup", "popup", "undo", "no_merge", "game_over",
                                             "theme_unlock"};

float Peak(const AudioClip& c) {
  int m = 0;
  for (auto s : c.samples) m = std::max(m, std::abs(static_cast<int>(s)));
  return static_cast<float>(m) / 32767.0f;
}

TEST(AudioClips, EveryGameSoundIsSynthesisedShortAndAudible) {
  auto& lib = ClipLibrary::Instance();
  for (const auto& name : kGameClips) {
    SCOPED_TRACE(name);
    ClipPtr c = lib.Get(name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, name);
    EXPECT_EQ(c->sampleRate, 44100);
    EXPECT_GT(c->duration(), 0.05f);
    EXPECT_LT(c->duration(), 1.5f);
    EXPECT_GT(Peak(*c), 0.3f);
    EXPECT_LT(Peak(*c), 0.8f) << "headroom for overlapping sounds";
    // Starts and ends quietly: no click.
    EXPECT_LT(std::abs(c->samples.back()), 400);
  }
  EXPECT_EQ(lib.Get("merge"), lib.Get("merge")) << "synthesised once";
}

TEST(AudioClips, MusicIsAStereoLoopWithoutASeam) {
  ClipPtr m = ClipLibrary::Instance().Get("music");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->channels, 2);
  EXPECT_GE(m->duration(), 8.0f);
  const auto& s = m->samples;
  // The step across the loop point is no larger than steps inside the clip.
  int maxStep = 0;
  for (std::size_t i = 2; i < s.size(); i += 2) maxStep = std::max(maxStep, std::abs(s[i] - s[i - 2]));
  EXPECT_LE(std::abs(s[0] - s[s.size() - 2]), maxStep);
  EXPECT_LE(std::abs(s[1] - s[s.size() - 1]), maxStep);
}

class AudioTest : public ::testing::Test {
 protected:
  Engine e;
  LogCapture log;
  SilentAudioDevice* dev = nullptr;
  AudioSource* sfx = nullptr;
  AudioSource* bgm = nullptr;

  void SetUp() override {
    Log::SetConsole(false);
    Audio::Set(std::make_unique<SilentAudioDevice>());
    dev = Audio::Silent();
    GameObject* go = e.CreateObject("Sound");
    sfx = &go->AddComponent<AudioSource>();
    bgm = &go->AddComponent<AudioSource>();
    bgm->clip = "music";
    bgm->loop = true;
    bgm->volume = 0.5f;
  }
  void TearDown() override { Audio::Set(nullptr); }
};

TEST_F(AudioTest, OneShotsAreRecordedAndOverlap) {
  ASSERT_NE(dev, nullptr);
  sfx->PlayOneShot("merge");
  e.Frame(0.05f);
  sfx->PlayOneShot("merge", 0.5f);
  sfx->PlayOneShot("bomb");
  ASSERT_EQ(dev->played().size(), 3u);
  EXPECT_EQ(dev->Count("merge"), 2);
  EXPECT_EQ(dev->played()[1].volume, 0.5f);
  EXPECT_FALSE(dev->played()[0].loop);
  EXPECT_FALSE(sfx->isPlaying()) << "one-shots are not the source's own clip";

  sfx->PlayOneShot("no_such_sound");
  sfx->PlayOneShot("no_such_sound");
  EXPECT_EQ(dev->played().size(), 3u);
  EXPECT_EQ(log.Count("Sound not found: no_such_sound"), 1);
}

TEST_F(AudioTest, MusicLoopsUntilStoppedAndFollowsVolumeAndMute) {
  bgm->Play();
  ASSERT_EQ(dev->Count("music"), 1);
  EXPECT_TRUE(dev->played().back().loop);
  EXPECT_EQ(dev->played().back().volume, 0.5f);
  for (int i = 0; i < 40; ++i) e.Frame(1.0f);  // longer than the clip
  EXPECT_TRUE(bgm->isPlaying());

  bgm->mute = true;
  e.Frame(0.02f);
  EXPECT_TRUE(bgm->isPlaying()) << "muted music keeps its place";
  sfx->mute = true;
  sfx->PlayOneShot("merge");
  EXPECT_EQ(dev->Count("merge"), 0) << "a muted source plays no one-shots";
  bgm->mute = false;
  bgm->volume = 0.8f;
  e.Frame(0.02f);
  EXPECT_TRUE(bgm->isPlaying());

  bgm->Stop();
  EXPECT_FALSE(bgm->isPlaying());
  bgm->Play();
  EXPECT_EQ(dev->Count("music"), 2);
  EXPECT_EQ(dev->played().back().volume, 0.8f);
}

TEST_F(AudioTest, VolumeChangesReachThePlayingVoice) {
  bgm->Play();
  e.Frame(0.02f);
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
  float len = ClipLibrary::Instance().Get("levelup")->duration();
  sfx->clip = "levelup";
  sfx->Play();
  EXPECT_TRUE(sfx->isPlaying());
  e.Frame(len * 0.5f);
  EXPECT_TRUE(sfx->isPlaying());
  e.Frame(len);
  EXPECT_FALSE(sfx->isPlaying());

  bgm->Play();
  sfx->gameObject()->SetActive(false);
  EXPECT_FALSE(bgm->isPlaying());
  sfx->PlayOneShot("merge");
  EXPECT_EQ(dev->Count("merge"), 0) << "an inactive source is silent";
}

TEST_F(AudioTest, PlayOnAwakeStartsAtStart) {
  auto& src = e.CreateObject("Ambience")->AddComponent<AudioSource>();
  src.clip = "music";
  src.loop = true;
  src.playOnAwake = true;
  EXPECT_EQ(dev->Count("music"), 0);
  e.Frame(0.02f);
  EXPECT_EQ(dev->Count("music"), 1);
  EXPECT_TRUE(src.isPlaying());
}


TEST(AudioDevice, WithoutADeviceItSaysSoOnceAndPlaysSilently) {
  LogCapture log;
  Log::SetConsole(false);
  EnvVar driver("SDL_AUDIODRIVER", "cascade_no_such_driver");
  {
    Audio::Set(std::make_unique<sdl::MixerAudioDevice>());
    auto* mixer = dynamic_cast<sdl::MixerAudioDevice*>(&Audio::Get());
    ASSERT_NE(mixer, nullptr);
    EXPECT_FALSE(mixer->open());
    EXPECT_TRUE(mixer->silent());
    Engine e;
    auto& src = e.CreateObject("Sound")->AddComponent<AudioSource>();
    src.PlayOneShot("merge");
    src.PlayOneShot("place");
    src.clip = "music";
    src.loop = true;
    src.Play();
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(mixer->fallback().played().size(), 3u);
    Audio::Set(nullptr);
  }
  EXPECT_EQ(log.Count("Audio: no device, playing silently ("), 1);
  EXPECT_NE(Audio::Silent(), nullptr) << "back to the silent default";
}

// SDL's dummy driver consumes sound at the real rate without hardware, so the
// mixer's own path (conversion, channels, stop) runs here too.
TEST(AudioDevice, MixerPlaysAndStopsOnARealDriver) {
  LogCapture log;
  Log::SetConsole(false);
  EnvVar driver("SDL_AUDIODRIVER", "dummy");
  sdl::MixerAudioDevice mixer;
  if (!mixer.open()) GTEST_SKIP() << "no dummy audio driver in this SDL";
  EXPECT_FALSE(mixer.silent());
  auto& lib = ClipLibrary::Instance();
  VoiceId music = mixer.Play(lib.Get("music"), 0.5f, true);
  VoiceId a = mixer.Play(lib.Get("merge"), 1, false);
  VoiceId b = mixer.Play(lib.Get("merge"), 1, false);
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

}  // namespace
