// The game screen's interface as a player uses it: pause, resume, the rolling
// score and the settings.
#include <gtest/gtest.h>

#include <sstream>

#include "test_support.hpp"

#include <climits>
#include <filesystem>
#include <memory>

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "feedback/sound_system.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/ui.hpp"
#include "progression/level_system.hpp"
#include "ui/gui_man.hpp"
#include "platform/services/publisher.hpp"
#include "popups/popup_manager.hpp"

using namespace cascade;

namespace {

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d_ = std::make_unique<Driver>(dir_, 2);
    ASSERT_TRUE(d_->Start());
    hud_ = Global::instance->GUIMan.get();
    ASSERT_NE(hud_, nullptr);
  }
  void TearDown() override {
    d_.reset();
  }
  bool MenuShown() { return hud_->menuPanel && hud_->menuPanel->activeSelf(); }
  testsupport::QuietLog quiet_;
  testsupport::TempDir temp_{"cascade-hud"};
  const std::string& dir_ = temp_.path();
  std::unique_ptr<Driver> d_;
  GUIMan* hud_ = nullptr;
};

}  // namespace

TEST_F(HudTest, PauseBlocksTheBoardAndResumeReleasesIt) {
  ASSERT_TRUE(d_->TapObject("PauseButton"));
  EXPECT_TRUE(MenuShown());
  EXPECT_TRUE(d_->game()->BlockInput);
  ASSERT_TRUE(d_->Drag(0));  // the board takes no input
  d_->Settle();
  EXPECT_TRUE(d_->State()["columns"][0]["cards"].empty());
  ASSERT_TRUE(d_->TapObject("ResumeButton"));
  EXPECT_FALSE(MenuShown());
  EXPECT_FALSE(d_->game()->BlockInput);
}

TEST_F(HudTest, PauseRefusesToOpenWhileAPopupWaits) {
  auto* popups = d_->engine().FindObjectOfType<PopupManager>(true);
  ASSERT_NE(popups, nullptr);
  popups->ShowPowerupPanel(CardType::Wild);
  ASSERT_FALSE(popups->CanPause());
  hud_->DisplayPauseMenu(true);
  EXPECT_FALSE(MenuShown());
  ASSERT_TRUE(d_->ClosePopup());
  hud_->DisplayPauseMenu(true);
  EXPECT_TRUE(MenuShown());
}

TEST_F(HudTest, ResumeAfterAGameOverStartsANewGame) {
  d_->game()->lvlSys->Levels[0].XP = 1e9;
  std::string col = ",9,10,9,10,9,10,9,10,9,10", t = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
  ASSERT_TRUE(d_->SetBoard({col, col, col, col}, {t, t, t, t}, ",6,5", ",-1,-1"));
  ASSERT_TRUE(d_->TapObject("NoThanksButton"));
  d_->Seconds(10);
  ASSERT_TRUE(MenuShown());
  ASSERT_TRUE(d_->TapObject("ResumeButton"));
  d_->Frames(2);  // the scene reloads at the end of the frame
  ASSERT_TRUE(d_->Settle());
  auto s = d_->State();
  for (auto& c : s["columns"]) EXPECT_TRUE(c["cards"].empty());
  EXPECT_FALSE(d_->game()->endGame);
}

TEST_F(HudTest, TheLostBoardFlipsAwayBrieflyAndATapSkipsToTheLoseScreen) {
  std::string col = ",9,10,9,10,9,10,9,10,9,10", t = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
  // Seconds from "No thanks" to the lose screen over a board of forty cards,
  // with Enter pressed after `skipAfter` seconds (none when negative); a tap does the same.
  auto loseIn = [&](float skipAfter) {
    EXPECT_TRUE(d_->Start());
    hud_ = Global::instance->GUIMan.get();
    d_->game()->lvlSys->Levels[0].XP = 1e9;
    EXPECT_TRUE(d_->SetBoard({col, col, col, col}, {t, t, t, t}, ",6,5", ",-1,-1"));
    EXPECT_TRUE(d_->TapObject("NoThanksButton"));
    float waited = 0;
    bool skipped = skipAfter < 0;
    for (; waited < 10 && !MenuShown(); waited += Driver::kFrame) {
      std::ostringstream out;
      if (!skipped && waited >= skipAfter) skipped = d_->Exec("key enter", out);
      d_->Frames(1);
    }
    EXPECT_TRUE(MenuShown());
    return waited;
  };
  EXPECT_LT(loseIn(-1), 2.5f) << "it was 6.5 s of flying cards";
  EXPECT_LT(loseIn(0.2f), 0.8f);
}

TEST_F(HudTest, RollingScoreReachesItsTargetAndBestNeverShowsLess) {
  d_->game()->ChangeScore(12345);
  d_->Seconds(0.2f);
  EXPECT_EQ(hud_->currentScore, 12345 * d_->game()->GetMultiplier());
  EXPECT_FALSE(hud_->updateScore);
  EXPECT_EQ(hud_->scoreText[0]->text, hud_->highScoreText[0]->text);
}

TEST_F(HudTest, SoundToggleFlipsEffectsAndMusicAndIsRemembered) {
  auto* sound = Global::instance->sound.get();
  ASSERT_TRUE(sound->playSFX);
  hud_->ToggleSound();
  EXPECT_FALSE(sound->playSFX);
  EXPECT_FALSE(sound->playBGM);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Sound", -1), 0);
  ASSERT_TRUE(d_->Relaunch(2));
  EXPECT_FALSE(Global::instance->sound->playSFX);
}

// The promotion stays away while the theme list is up at a game's start, and
// a restart from the lose menu takes away the one that menu showed.
TEST(HudCrossPromo, HiddenUnderTheThemeListAndAfterARestart) {
  testsupport::QuietLog quiet;
  testsupport::TempDir dir("cascade-promo");
  auto publisher = std::make_unique<eng::LocalPublisher>();
  auto* sdk = publisher.get();
  eng::PublisherSdk::Set(std::move(publisher));
  auto lastPromo = [&] {
    std::string last;
    for (auto& e : sdk->events())
      if (e.starts_with("crossPromo:")) last = e;
    return last;
  };
  {
    Driver d(dir.path(), 2);
    ASSERT_TRUE(d.Menu());
    ASSERT_TRUE(d.TapObject("PlayButton"));
    d.Frames(2);
    ASSERT_TRUE(d.Settle());
    ASSERT_TRUE(Global::Hud()->ThemesContainer->activeSelf());
    d.Seconds(2);  // past the menu's delayed promotion
    EXPECT_EQ(lastPromo(), "crossPromo:hide");
    Global::Hud()->CloseThemeUI();
    for (int i = 0; i < 5 && d.PopupOnScreen(); ++i) d.ClosePopup();  // the first game's tutorial
    std::string col = ",9,10,9,10,9,10,9,10,9,10", t = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
    ASSERT_TRUE(d.SetBoard({col, col, col, col}, {t, t, t, t}, ",6,5", ",-1,-1"));
    ASSERT_TRUE(d.TapObject("NoThanksButton"));
    d.Seconds(10);
    EXPECT_EQ(lastPromo(), "crossPromo:show");
    ASSERT_TRUE(d.TapObject("ResumeButton"));  // "Play again" on the lose screen
    d.Frames(2);
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(lastPromo(), "crossPromo:hide");
  }
  eng::PublisherSdk::Set(nullptr);
}

// The first game's tutorial points at the board, so it waits while the theme
// list the play button opens covers it, and shows once the list closes.
TEST(HudTutorial, FirstGameTutorialWaitsForTheThemeListToClose) {
  testsupport::QuietLog quiet;
  testsupport::TempDir dir("cascade-tutorial-wait");
  Driver d(dir.path(), 2);
  ASSERT_TRUE(d.Menu());
  ASSERT_TRUE(d.TapObject("PlayButton"));
  d.Frames(2);
  d.Seconds(1);
  ASSERT_TRUE(Global::Hud()->ThemesContainer->activeSelf());
  EXPECT_FALSE(d.PopupOnScreen());
  ASSERT_TRUE(d.TapObject("ThemesPlayButton"));
  d.Frames(2);
  auto popup = d.State()["popups"]["onScreen"];
  ASSERT_TRUE(popup.is_object());
  EXPECT_EQ(popup["type"], "InteractiveTutorial");
}

// The fault: from a loaded score of INT_MIN, an undo's target made the int
// difference overflow. The roll reaches any target from any start.
TEST_F(HudTest, RollingScoreReachesItsTargetFromTheEndsOfTheIntRange) {
  const std::pair<int, int> rolls[] = {
      {INT_MIN, 5000}, {5000, INT_MIN}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {INT_MIN, 0}};
  for (auto [from, to] : rolls) {
    SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
    hud_->currentScore = from;
    hud_->UpdateScore(to, 0);
    d_->Seconds(1);
    EXPECT_EQ(hud_->currentScore, to);
    EXPECT_FALSE(hud_->updateScore);
  }
}
