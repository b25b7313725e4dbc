// Sound and haptics as a player meets them: what each event of play sounds
// and pulses, the sound and vibration settings, the quiet of a rebuilt board,
// and the mix of every clip staying under full scale.
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "feedback/game_clips.hpp"
#include "feedback/sound_system.hpp"
#include "feedback/vibration_manager.hpp"
#include "platform/audio/audio.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/services/haptics.hpp"
#include "platform/store/player_prefs.hpp"
#include "progression/level_system.hpp"
#include "scenes/game_assets.hpp"
#include "platform/ui/ui.hpp"
#include "themes/theme_selector.hpp"
#include "ui/gui_man.hpp"
#include "popups/popup_manager.hpp"

using namespace cascade;
using nlohmann::json;
using Notes = std::multiset<std::string>;

namespace {

// What the driver's state says was played and pulsed since the last print,
// as "Event clip" and "Event kind".
struct Heard {
  Notes sounds, pulses;
};

class FeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A phone: its haptics work.
    eng::HapticsService::Set(std::make_unique<eng::LocalHaptics>(true));
    Boot();
  }
  void TearDown() override {
    d.reset();
    eng::HapticsService::Reset();
  }
  void Boot() {
    d = std::make_unique<Driver>(temp_.path(), 5);
    for (const char* key : {"UndoIntroduced", "WildIntroduced", "BombIntroduced"}) eng::PlayerPrefs::SetInt(key, 1);
    ASSERT_TRUE(d->Start());
  }
  Heard Take() {
    json s = d->State();
    Heard h;
    for (auto& n : s["sound"]["played"]) h.sounds.insert(n["event"].get<std::string>() + " " + n["clip"].get<std::string>());
    for (auto& n : s["vibration"]["pulsed"]) h.pulses.insert(n["event"].get<std::string>() + " " + n["kind"].get<std::string>());
    return h;
  }
  // The distinct notes, however often each came.
  static std::set<std::string> Kinds(const Notes& n) { return {n.begin(), n.end()}; }
  GameManager& gm() { return *d->game(); }
  eng::SilentAudioDevice& device() { return *eng::Audio::Silent(); }

  testsupport::QuietLog quiet_;
  testsupport::TempDir temp_{"cascade-feedback"};
  std::unique_ptr<Driver> d;
};

// ",a,b" column strings of normal cards.
std::string Col(std::initializer_list<int> v) {
  std::string s;
  for (int x : v) s += "," + std::to_string(x);
  return s;
}
std::string Normals(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += ",-1";
  return s;
}

}  // namespace

// One row per event of play: what sets it up and what must be heard and felt.
struct EventRow {
  const char* event;
  std::function<void(Driver&)> act;
  std::set<std::string> sounds, pulses;
  // A sound heard at least this often.
  std::pair<std::string, int> repeated{"", 0};
};

TEST_F(FeedbackTest, EveryEventPlaysItsClipAndItsPulse) {
  gm().lvlSys->Levels[0].XP = 1e9;  // no level-up unless a row asks for one
  auto board = [](Driver& d, std::string c0, std::string c0Types, std::string deck, std::string deckTypes) {
    ASSERT_TRUE(d.SetBoard({c0, "", "", ""}, {c0Types, "", "", ""}, deck, deckTypes));
  };
  auto drag = [](Driver& d, int column) {
    ASSERT_TRUE(d.Drag(column));
    ASSERT_TRUE(d.Settle());
  };
  const std::string glow = "OuterGlow outer_glow", glowPulse = "VibrateOuterGlow selection",
                    sitDown = "NoMerge no_merge", sitPulse = "VibrateNoMerge lightImpact",
                    mergePulse = "VibrateMerge mediumImpact", big = "Merge2048 2048", bigPulse = "Vibrate2048 heavyImpact";
  const EventRow rows[] = {
      {"a card placed where it does not merge",
       [&](Driver& d) { board(d, "", "", Col({3, 4}), Normals(2)), drag(d, 0); },
       {glow, sitDown},
       {glowPulse, sitPulse}},
      {"two equal cards merge (the chain ends sitting down)",
       [&](Driver& d) { board(d, Col({3}), Normals(1), Col({3, 4}), Normals(2)), drag(d, 0); },
       {glow, "MergeDefault merge", sitDown},
       {glowPulse, mergePulse, sitPulse}},
      {"a merge with a Wild card",
       [&](Driver& d) { board(d, Col({5}), Normals(1), Col({2, 4}), ",1,-1"), drag(d, 0); },
       {glow, "MergeWildCard merge_wild", sitDown},
       {glowPulse, mergePulse, sitPulse}},
      {"an equal Bomby card merges and empties the column, one bomb for all its cards",
       [&](Driver& d) { board(d, Col({5, 4}), Normals(2), Col({4, 4}), ",3,-1"), drag(d, 0); },
       {glow, "MergeDefault merge", "BombSound bomb"},
       {glowPulse, mergePulse}},
      {"a 2048 flips, then the multiplier celebrates",
       [&](Driver& d) {
         board(d, Col({10}), Normals(1), Col({10, 4}), Normals(2)), drag(d, 0);
         d.Seconds(3);
       },
       {glow, "MergeDefault merge", sitDown, big},
       {glowPulse, mergePulse, sitPulse, bigPulse},
       {big, 2}},
      {"a card dropped on a full column it does not match goes back with a refusal",
       [&](Driver& d) { board(d, Col({9, 8, 9, 8, 9, 8, 9, 8, 9, 8}), Normals(10), Col({3, 4}), Normals(2)), drag(d, 0); },
       {glow, "Refuse refuse"},
       {glowPulse, "VibrateRefuse lightImpact"}},
      {"a card discarded (the pile glows without a pulse)",
       [&](Driver& d) { board(d, "", "", Col({3, 4}), Normals(2)), drag(d, -1); },
       {glow, "Discard discard"},
       {"VibrateDiscard mediumImpact"}},
      {"a menu button pressed",
       [](Driver& d) { ASSERT_TRUE(d.TapObject("PauseButton")); },
       {"Menu button"},
       {"VibrateMenu selection"}},
      {"the level-up panel shows",
       [](Driver& d) {
         ASSERT_TRUE(d.TapObject("ResumeButton"));
         d.game()->lvlSys->Levels[0].XP = 10;
         d.State();  // the resume button's own click is the row before's
         ASSERT_TRUE(d.AddExperience(50));
         d.Frames(2);
       },
       {"LevelUp levelup"},
       {}},
      {"a power-up introduction shows",
       [](Driver& d) {
         ASSERT_TRUE(d.ClosePopup());
         d.State();
         ASSERT_TRUE(d.Introduce(CardType::Wild));
       },
       {"IntroducePowerUp popup"},
       {}},
      {"the theme unlock panel shows",
       [](Driver& d) {
         ASSERT_TRUE(d.ClosePopup());
         d.State();
         auto* popups = d.engine().FindObjectOfType<PopupManager>(true);
         const Theme* daylight = Global::Themes()->GetThemeSettings().GetTheme("8dc3aa17ecc5807");
         ASSERT_NE(daylight, nullptr);
         popups->ShowThemeUnlockPanel(*daylight);
       },
       {"UnlockTheme theme_unlock"},
       {}},
      {"the board is dead, and the second chance is declined",
       [](Driver& d) {
         ASSERT_TRUE(d.ClosePopup());
         d.State();
         std::string col = ",9,10,9,10,9,10,9,10,9,10", t = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
         ASSERT_TRUE(d.SetBoard({col, col, col, col}, {t, t, t, t}, ",6,5", ",-1,-1"));
         ASSERT_TRUE(d.TapObject("NoThanksButton"));
         d.Seconds(10);
       },
       {"Menu button", "GameOver game_over", big},
       {"VibrateMenu selection", bigPulse}},
  };
  Take();
  for (const EventRow& row : rows) {
    SCOPED_TRACE(row.event);
    row.act(*d);
    Heard h = Take();
    EXPECT_EQ(Kinds(h.sounds), row.sounds);
    EXPECT_EQ(Kinds(h.pulses), row.pulses);
    EXPECT_GE(static_cast<int>(h.sounds.count(row.repeated.first)), row.repeated.second);
  }
}

TEST_F(FeedbackTest, ADiscardTheCooldownRefusesSoundsNothingAndLeavesTheUndoAlone) {
  ASSERT_TRUE(d->SetBoard({Col({2}), "", "", ""}, {Normals(1), "", "", ""}, Col({3, 4}), Normals(2)));
  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Settle());
  Take();
  ASSERT_TRUE(d->Drag(-1));
  d->Frames(6);
  ASSERT_TRUE(d->Drag(-1));  // within the pile's cooldown: the card goes back to the deck
  d->Frames(6);
  Heard h = Take();
  EXPECT_EQ(h.sounds.count("Discard discard"), 1u);
  EXPECT_EQ(h.pulses.count("VibrateDiscard mediumImpact"), 1u);
  // One undo takes back the one discard; the next the placement before it.
  d->game()->AddUndo();
  d->game()->AddUndo();
  ASSERT_TRUE(d->TapObject("UndoButton"));
  ASSERT_TRUE(d->Settle());
  EXPECT_EQ(d->State()["decks"][0]["cards"][0]["value"], 4);
  ASSERT_TRUE(d->TapObject("UndoButton"));
  ASSERT_TRUE(d->Settle());
  EXPECT_EQ(d->State()["decks"][0]["cards"][0]["value"], 3);
}

TEST_F(FeedbackTest, SoundOffSilencesEffectsAndMusicAndOnRestartsTheMusic) {
  SoundSystem& sound = *Global::Sounds();
  EXPECT_TRUE(sound.playSFX) << "a fresh install starts with sound";
  EXPECT_TRUE(sound.bgmSource->isPlaying());
  ASSERT_TRUE(d->TapObject("PauseButton"));
  ASSERT_TRUE(d->TapObject("SettingsButton"));
  ASSERT_TRUE(d->TapObject("SoundButton"));
  EXPECT_FALSE(sound.bgmSource->isPlaying());
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Sound", -1), 0);
  ASSERT_TRUE(d->TapObject("ResumeButton"));
  Take();
  const std::size_t before = device().played().size();
  ASSERT_TRUE(d->SetBoard({",3", "", "", ""}, {",-1", "", "", ""}, ",3,4", ",-1,-1"));
  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Settle());
  EXPECT_TRUE(Take().sounds.empty());
  EXPECT_EQ(device().played().size(), before) << "nothing reaches the device";

  // On again: the music starts afresh, from its beginning, and effects play.
  ASSERT_TRUE(d->TapObject("PauseButton"));
  const float now = d->engine().time().unscaledTime;
  ASSERT_TRUE(d->TapObject("SoundButton"));
  EXPECT_TRUE(sound.bgmSource->isPlaying());
  auto& last = device().played().back();
  EXPECT_EQ(last.clip, "music");
  EXPECT_TRUE(last.loop);
  EXPECT_NEAR(last.time, now, 0.05f);
  EXPECT_EQ(Take().sounds, (Notes{"RestartBGM music"})) << "its own click came while the sound was off";

  // Off is remembered by the next launch, and the button's face says so.
  ASSERT_TRUE(d->TapObject("SoundButton"));
  ASSERT_TRUE(d->Relaunch(5));
  EXPECT_FALSE(Global::Sounds()->playSFX);
  EXPECT_FALSE(Global::Sounds()->bgmSource->isPlaying());
}

TEST_F(FeedbackTest, VibrationCyclesHighLowOffWithASampleAndIsNotKeptPastTheRun) {
  VibrationManager& v = *Global::Vibrations();
  ASSERT_EQ(v.vibrationSetting, VibrationManager::VibrationSetting::high);
  ASSERT_TRUE(d->TapObject("PauseButton"));
  ASSERT_TRUE(d->TapObject("SettingsButton"));
  Take();
  // Each press: the menu tick of the setting it leaves, then the sample of the new one.
  struct Press {
    VibrationManager::VibrationSetting now;
    Notes pulses;
  };
  const Press presses[] = {
      {VibrationManager::VibrationSetting::low, {"VibrateMenu selection", "CycleVibration mediumImpact"}},
      {VibrationManager::VibrationSetting::off, {}},  // the low menu tick is none; off samples nothing
      {VibrationManager::VibrationSetting::high, {"CycleVibration mediumImpact"}},
  };
  for (const Press& p : presses) {
    ASSERT_TRUE(d->TapObject("VibrationButton"));
    EXPECT_EQ(v.vibrationSetting, p.now);
    EXPECT_EQ(Take().pulses, p.pulses);
  }

  // Low uses the low kinds.
  v.CycleVibration();
  ASSERT_TRUE(d->TapObject("ResumeButton"));
  Take();
  ASSERT_TRUE(d->SetBoard({",3", "", "", ""}, {",-1", "", "", ""}, ",3,4", ",-1,-1"));
  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Settle());
  EXPECT_EQ(Kinds(Take().pulses), (std::set<std::string>{"VibrateMerge lightImpact", "VibrateNoMerge selection"}));

  ASSERT_TRUE(d->Relaunch(5));
  EXPECT_EQ(Global::Vibrations()->vibrationSetting, VibrationManager::VibrationSetting::high);
  eng::PlayerPrefs::Close();
}

// A device without haptics: the setting goes off, nothing pulses, and the
// settings menu still shows the button.
TEST(FeedbackNoHaptics, ADeviceWithoutHapticsTurnsVibrationOff) {
  testsupport::QuietLog quiet;
  testsupport::TempDir temp{"cascade-nohaptics"};
  eng::HapticsService::Reset();
  Driver d(temp.path(), 5);
  ASSERT_TRUE(d.Start());
  EXPECT_EQ(Global::Vibrations()->vibrationSetting, VibrationManager::VibrationSetting::off);
  ASSERT_TRUE(d.TapObject("PauseButton"));
  ASSERT_TRUE(d.TapObject("SettingsButton"));
  EXPECT_TRUE(Global::Hud()->vibrationBtn->gameObject()->activeInHierarchy());
  auto* local = dynamic_cast<eng::LocalHaptics*>(&eng::HapticsService::Get());
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(local->prepared) << "the manager readies the haptic engine all the same";
  EXPECT_TRUE(local->played.empty());
}

// Resuming a saved game, an undo and the driver's board all place every card
// again: none of it is heard or felt.
TEST_F(FeedbackTest, ARebuiltBoardPlaysNoPlacements) {
  Take();
  std::string full = ",9,8,7,6,5,4,3";
  ASSERT_TRUE(d->SetBoard({full, full, full, ",2,3,4,5"}, {Normals(7), Normals(7), Normals(7), Normals(4)}, ",2,6",
                          ",-1,-1"));
  EXPECT_EQ(Take().sounds, Notes{}) << "the driver's board";
  ASSERT_TRUE(d->Drag(3));
  ASSERT_TRUE(d->Settle());
  gm().undoAvailable = 1;
  Take();
  ASSERT_TRUE(gm().Undo());
  d->Frames(2);
  Heard undo = Take();
  EXPECT_EQ(undo.sounds, Notes{}) << "an undo";
  EXPECT_EQ(undo.pulses, Notes{});

  const std::size_t before = device().played().size();
  ASSERT_TRUE(d->Relaunch(5));
  ASSERT_EQ(d->State()["columns"][0]["cards"].size(), 7u) << "the saved game is back";
  std::vector<std::string> clips;
  for (std::size_t i = before; i < device().played().size(); ++i) clips.push_back(device().played()[i].clip);
  EXPECT_EQ(clips, std::vector<std::string>{"music"}) << "resuming: the music alone";
}

// ---------------------------------------------------------------- the mix

// Every clip of the game at once over the music, and again staggered: the
// output never reaches full scale. Alone over the music, no clip needs the
// limiter at all.
TEST(FeedbackMix, EveryClipTogetherStaysUnderFullScale) {
  eng::Engine engine;
  RegisterGameAssets(engine);
  auto& lib = eng::ClipLibrary::Instance();
  const SoundSystem names;
  const std::vector<std::string> effects = {names.noMerge, names.discard,  names.mergeDefault, names.merge2048,
                                            names.mergeWildCard, names.outerGlow, names.menu, names.levelup,
                                            names.gameOver, names.Bomb, names.PowerUpIntro, names.ThemeUnlock};
  eng::ClipPtr music = lib.Get(names.bgm);
  ASSERT_NE(music, nullptr);
  auto peakOf = [](const std::vector<std::int16_t>& s) {
    int p = 0;
    for (auto v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
  };
  for (int stagger : {0, 2205}) {  // together, then 50 ms apart
    SCOPED_TRACE(stagger);
    eng::SoftMixer mix;
    mix.Play(1, music, 1, true);
    std::vector<std::int16_t> out;
    eng::VoiceId id = 2;
    for (const std::string& name : effects) {
      ASSERT_TRUE(mix.Play(id++, lib.Get(name), 1, false)) << name;
      std::vector<std::int16_t> block(static_cast<std::size_t>(std::max(stagger, 1)) * 2);
      mix.Render(block.data(), std::max(stagger, 1));
      out.insert(out.end(), block.begin(), block.end());
    }
    std::vector<std::int16_t> rest(44100 * 2 * 2);
    mix.Render(rest.data(), 44100 * 2);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_LT(peakOf(out), 32767);
    EXPECT_LE(peakOf(out), static_cast<int>(mix.limiter().ceiling() * 32767) + 1);
  }

  // Each clip's own peak plus the music's stays under the limiter's ceiling.
  float musicPeak = 0;
  for (auto v : music->samples) musicPeak = std::max(musicPeak, std::abs(v / 32768.0f));
  for (const std::string& name : effects) {
    float peak = 0;
    for (auto v : lib.Get(name)->samples) peak = std::max(peak, std::abs(v / 32768.0f));
    EXPECT_LT(peak + musicPeak, eng::SoftMixer().limiter().ceiling()) << name;
  }
}

// Each event sounds like itself: no two clips share most of their spectrum
// (energy in bands a third of an octave wide, 100 Hz to 10 kHz).
TEST(FeedbackMix, NoTwoEventsSoundAlike) {
  eng::Engine engine;
  RegisterGameAssets(engine);
  const SoundSystem s;
  const std::vector<std::string> effects = {s.noMerge, s.discard, s.mergeDefault, s.merge2048, s.mergeWildCard,
                                            s.outerGlow, s.menu, s.levelup, s.gameOver, s.Bomb, s.PowerUpIntro,
                                            s.ThemeUnlock};
  auto bands = [](const eng::AudioClip& c) {
    std::vector<double> e;
    for (double f = 100; f < 10000; f *= std::pow(2.0, 1.0 / 3)) {
      double re = 0, im = 0, w = 2 * 3.14159265358979 * f / c.sampleRate;
      for (std::size_t i = 0; i < c.samples.size(); ++i) {
        re += c.samples[i] * std::cos(w * static_cast<double>(i));
        im += c.samples[i] * std::sin(w * static_cast<double>(i));
      }
      e.push_back(std::sqrt(re * re + im * im));
    }
    double norm = 0;
    for (double v : e) norm += v * v;
    for (double& v : e) v /= std::sqrt(norm);
    return e;
  };
  std::vector<std::vector<double>> spectra;
  for (const auto& name : effects) spectra.push_back(bands(*eng::ClipLibrary::Instance().Get(name)));
  for (std::size_t a = 0; a < effects.size(); ++a)
    for (std::size_t b = a + 1; b < effects.size(); ++b) {
      double dot = 0;
      for (std::size_t k = 0; k < spectra[a].size(); ++k) dot += spectra[a][k] * spectra[b][k];
      EXPECT_LT(dot, 0.85) << effects[a] << " and " << effects[b];
    }
}

// A silent device times the game's sounds by their declared lengths; each must
// be what its synthesis makes, or headless runs would hear effects end early
// or late.
TEST(GameClips, DeclaredLengthsMatchTheSynthesisedClips) {
  cascade::RegisterGameClips();
  auto& lib = eng::ClipLibrary::Instance();
  for (const char* name : {"place", "merge", "merge_wild", "bomb", "2048", "discard", "outer_glow", "button",
                                  "levelup", "popup", "undo", "no_merge", "game_over", "theme_unlock", "music"}) {
    eng::ClipPtr standIn = lib.GetForSilence(name);
    ASSERT_NE(standIn, nullptr) << name;
    int declared = standIn->frames();
    eng::ClipPtr made = lib.Get(name);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_FALSE(made->samples.empty()) << name;
    EXPECT_EQ(declared, made->frames()) << name;
  }
}
