// The level, its power-up pools and panels, and the popup queue, in the real
// game scene driven headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/global.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "platform/audio/audio.hpp"
#include "platform/i18n/localization.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/render/renderers.hpp"
#include "platform/services/publisher.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/ui.hpp"
#include "progression/level_challenge.hpp"
#include "progression/level_panel.hpp"
#include "progression/level_system.hpp"
#include "scenes/scenes.hpp"
#include "themes/theme_selector.hpp"
#include "ui/gui_man.hpp"
#include "popups/popup_manager.hpp"
#include "ui/power_up_panel.hpp"
#include "screen_support.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

// Stand-ins for the panels other parts of the game provide.
template <class Base>
class FakePopup : public Base {
 public:
  // Counts every Show, so a test can tell a popup that was shown at once from one still waiting in
  // the queue (the count stays 0), and see a second showing as 2.
  int shows = 0;
  bool visible = false;
  void Show() override {
    ++shows;
    visible = true;
    if (auto* gm = GameManager::instance.get()) gm->BlockInput = true;
  }
  void Hide() override {
    visible = false;
    // The block is lifted before the manager is told. If OnHide brings up the next popup, that
    // popup's Show sets BlockInput again; in the other order this line would free the board
    // underneath it.
    if (auto* gm = GameManager::instance.get()) gm->BlockInput = false;
    // This report is what moves the queue on. Without it the manager would go on treating this
    // popup as shown, and nothing behind it would appear.
    if (auto* p = eng::engine().FindObjectOfType<PopupManager>(true)) p->OnHide(this);
  }
};

class FakeThemePopup : public FakePopup<ThemePopup> {
 public:
  // Keeps the address and not a copy, so a test can check that the very Theme it requested came
  // through the queue. It is not owned and is valid only as long as that Theme lives.
  const Theme* theme = nullptr;
  void Set(const Theme& t) override { theme = &t; }
};

class FakeTutorialPopup : public FakePopup<TutorialPopup> {
 public:
  void Set(TutorialType) override {}
};

class FakeChallengePopup : public FakePopup<ChallengePopup> {
 public:
  void SetChallenge(Challenge*) override {}
};

class FakeChallenge : public LevelChallenge {
 public:
  // Handed out by value through CurrentPowerUps, so a test fills it in before the level system
  // asks for it.
  ChallengePowerUps settings;
  bool barShown = false;
  // Starts at -1, which GetProgress cannot give for a score of 0 or more, so a bar that was never
  // set is not mistaken for an empty one.
  float progress = -1;
  std::optional<ChallengePowerUps> CurrentPowerUps() const override { return settings; }
  // 1000 points fill the bar: a score of 400 gives 0.4.
  float GetProgress(int score) const override { return score / 1000.0f; }
  void ShowProgressBar(bool show) override { barShown = show; }
  void SetProgress(float p) override { progress = p; }
  void UpdateColors(eng::Color) override {}
  std::optional<int> DiscardAllowance() const override { return std::nullopt; }
  bool IsTimeChallenge() const override { return false; }
};

// Shared by all the suites below through aliases, which only give the tests separate suite names.
// Each test gets its own data folder and must call Launch, or build driver_ itself, before using
// the accessors, because they dereference the driver and its objects unchecked.
class LevelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetConsole(false);
    // A writable array and not a string literal, because mkdtemp overwrites the X's in place with
    // the name of the folder it creates.
    char tmpl[] = "/tmp/cascade-level-XXXXXX";
    dir_ = mkdtemp(tmpl);
    eng::Audio::Set(nullptr);
  }
  void TearDown() override {
    // The driver works on dir_, so it goes before the folder is removed.
    driver_.reset();
    // GameMode is static and outlives the driver. The challenge test changes it, and without this
    // reset the next test in the process would start in challenge mode.
    Global::GameMode = eGameMode::regular;
    std::filesystem::remove_all(dir_);
    eng::Log::SetConsole(true);
  }
  Driver& Launch(std::uint64_t seed = 5) {
    // Destroys the old driver first. With the assignment alone, make_unique would build the new
    // one while the old one was still alive.
    driver_.reset();
    driver_ = std::make_unique<Driver>(dir_, seed);
    EXPECT_TRUE(driver_->Start());
    return *driver_;
  }
  GameManager& gm() { return *driver_->game(); }
  LevelSystem& lvl() { return *gm().lvlSys; }
  PopupManager& popups() { return *driver_->engine().FindObjectOfType<PopupManager>(true); }
  json Queue() { return driver_->State()["popups"]; }
  // Returns whether the close command was accepted. The two frames run either way and give the
  // next queued popup time to come up, so callers can look at the queue straight after.
  bool Close() {
    std::ostringstream out;
    bool ok = driver_->Exec("close", out);
    driver_->Frames(2);
    return ok;
  }
  // Closes whatever follows too (a level can unlock a theme).
  void CloseAll() {
    // The limit of 8 stops a popup that keeps coming back from hanging the run. A failed ASSERT
    // leaves only this helper, not the test that called it.
    for (int i = 0; i < 8 && popups().OnScreen(); ++i) ASSERT_TRUE(Close());
    ASSERT_EQ(popups().OnScreen(), nullptr);
  }
  // One point short of the level's requirement, then that point.
  void LevelUpTo(int level) {
    lvl().SetCurrentLevel(level - 1);
    // Goes through AddScore and does not just set the new level, so the panel, events and pools
    // react as in play. With a requirement of 100 the count becomes 99 and the last point reaches
    // it; max keeps a requirement of 0 from giving -1.
    lvl().XPCount = std::max(0, lvl().GetNextLevelXP() - 1);
    lvl().AddScore(1);
  }
  // Runs frames until the condition holds; false after maxSeconds.
  template <class F>
  bool Until(F done, float maxSeconds = 10) {
    // The condition is tested before each frame, so one that already holds runs no frames, and
    // once more after the loop to catch a change on the last frame. Callers also use it to sample
    // values frame by frame, so done may have side effects.
    for (int i = 0; i < static_cast<int>(maxSeconds / Driver::kFrame); ++i) {
      if (done()) return true;
      driver_->Frames(1);
    }
    return done();
  }
  // A 1024 on column 0 and another at the deck's front: one drag makes a 2048.
  void Start2048() {
    // Cards are written as powers of two: 10 is 1024, and a deck of ",10,1" holds a 1024 in front
    // of a 2. The second and fourth arguments give the card types in the same order.
    ASSERT_TRUE(driver_->SetBoard({",10", "", "", ""}, {",-1", "", "", ""}, ",10,1", ",-1,-1"));
    lvl().Levels[0].XP = 1e7;  // the merge itself must not level up
    ASSERT_TRUE(driver_->Drag(0));
    ASSERT_TRUE(Until([&] { return popups().Celebrating() != nullptr; }));
  }
  std::string dir_;
  std::unique_ptr<Driver> driver_;
};

using LevelExperience = LevelFixture;
using LevelPresents = LevelFixture;
using LevelPools = LevelFixture;
using LevelBar = LevelFixture;
using LevelChallengeMode = LevelFixture;
using PopupQueue = LevelFixture;

}  // namespace

// ---------------------------------------------------------------- experience

TEST_F(LevelExperience, ALevelUpDropsTheSurplusReportsTheOldLevelAndFeedsPoolsUnderTheNewOne) {
  auto publisher = std::make_unique<eng::LocalPublisher>();
  // Taken before the move below, which empties the unique_ptr. The pointer must not be used once
  // another publisher is set at the end of the test.
  auto* events = publisher.get();
  eng::PublisherSdk::Set(std::move(publisher));
  Launch();
  lvl().Levels[0].XP = 100;
  // 90 + 35 = 125 passes the requirement of 100 by 25. Experience is expected at 0, so the 25 is
  // lost, while the Undo pool receives the whole 35 and not just the surplus.
  lvl().XPCount = 90;
  // The order is undo, wild, rocky, bomby, diamond, as the pools check below shows: the 7 belongs
  // to rocky and the 9 to diamond.
  lvl().SetPowerupPoints({0, 0, 7, 0, 9});
  int raised = 0;
  lvl().onLevelUp.Subscribe([&] { ++raised; });
  lvl().AddScore(35);

  json s = driver_->State();
  EXPECT_EQ(s["level"], 2);
  EXPECT_EQ(s["experience"], 0);
  EXPECT_EQ(raised, 1);
  const std::string prefix = "custom:Level Completed=";
  // rfind with position 0 can match only at the start, so this finds the first event that begins
  // with the prefix.
  auto completed = std::find_if(events->events().begin(), events->events().end(),
                                [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  ASSERT_NE(completed, events->events().end());
  EXPECT_EQ(json::parse(completed->substr(prefix.size())), (json{{"Level", 1}}));
  // Level 2 unlocks only the Undo pool; rocky and diamond keep what they had.
  EXPECT_EQ(s["pools"], (json{{"undo", 35}, {"wild", 0}, {"rocky", 7}, {"bomby", 0}, {"diamond", 9}}));
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Level"), 2);
  json stored = json::parse(eng::PlayerPrefs::GetString("LevelColor"));
  // Colours are indexed from 0, so index 1 is the colour of level 2.
  eng::Color two = lvl().GetLevelColor(1);
  EXPECT_FLOAT_EQ(stored["g"].get<float>(), two.g);
  EXPECT_FLOAT_EQ(stored["a"].get<float>(), two.a);
  EXPECT_EQ(s["popups"]["onScreen"]["type"], "LevelUp");
  eng::PublisherSdk::Set(nullptr);
}

TEST_F(LevelExperience, RequirementsFollowTheTableThenGrowByTheIncrement) {
  Launch();
  auto& table = lvl().Levels;
  ASSERT_GE(table.size(), 20u);
  // The authored table rises: early levels come quickly, later ones take longer.
  for (std::size_t i = 1; i < table.size(); ++i) EXPECT_GT(table[i].XP, table[i - 1].XP) << i;
  EXPECT_LE(table[0].XP, 1000) << "the first level-up comes within the first moves";
  struct Case {
    int level;
    int expected;
  };
  const int row20 = static_cast<int>(table[19].XP), step = lvl().incrementScore;
  ASSERT_GT(step, 0);
  // Level n reads row n - 1 up to level 20. Beyond that each level adds one step to row 20, so
  // level 21 needs one step more and level 25 five.
  for (Case c : {Case{1, static_cast<int>(table[0].XP)}, Case{19, static_cast<int>(table[18].XP)}, Case{20, row20},
                 Case{21, row20 + step}, Case{25, row20 + 5 * step}}) {
    lvl().SetCurrentLevel(c.level);
    EXPECT_EQ(lvl().GetNextLevelXP(), c.expected) << "level " << c.level;
  }
}

TEST_F(LevelExperience, FractionsAreCutTestModeNeedsA200thAndAZeroRequirementLevelsUpOnNothing) {
  Launch();
  lvl().Levels[0].XP = 1e6;
  // 12.9 counts as 12. The -0.7 that follows leaves 12, which shows that the score is cut toward
  // zero before it is added: cutting the sum 11.3 would give 11, and so would rounding -0.7 down.
  lvl().AddScore(12.9);
  EXPECT_EQ(lvl().XPCount, 12);
  lvl().AddScore(-0.7);
  EXPECT_EQ(lvl().XPCount, 12);

  // 1999 / 200 is 9.995 and is cut to 9, so 8 points fall short and the ninth levels up. Rounding
  // would ask for 10.
  lvl().Levels[0].XP = 1999;
  lvl().XPCount = 0;
  lvl().TestMode = true;
  lvl().AddScore(8);
  EXPECT_EQ(lvl().CurrentLevel, 1);
  lvl().AddScore(1);  // 9 = 1999 / 200
  EXPECT_EQ(lvl().CurrentLevel, 2);
  ASSERT_TRUE(Close());

  lvl().TestMode = false;
  // Row 1 holds the requirement of level 2, the level reached above. With 0 needed and 0 held,
  // even an empty score is enough to reach level 3.
  lvl().Levels[1].XP = 0;
  lvl().AddScore(0);
  EXPECT_EQ(lvl().CurrentLevel, 3);
}

// ---------------------------------------------------------------- presented cards

TEST_F(LevelPresents, EachLevelUpShowsItsCardOnABodyInTheLevelsColour) {
  Launch();
  struct Case {
    int level;
    bool bombs;
    const char* card;
    const char* term;
    bool icon;
  };
  // Level 4 appears twice: with Bomby disabled it has no card to present and falls back to the
  // general text, as level 5 does anyway. LevelUpTo sets the starting level each time, so the
  // cases do not depend on one another.
  for (Case c : {Case{2, true, "UNDO CARD", "LevelUpUndo", true}, Case{3, true, "WILD CARD", "LevelUpWild", true},
                 Case{4, true, "BOMBY CARD", "LevelUpBomby", true}, Case{4, false, "", "LevelUpGeneral", false},
                 Case{5, true, "", "LevelUpGeneral", false}, Case{10, true, "DIAMOND", "LevelUpDiamond", true}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << (c.bombs ? "" : " without Bomby"));
    // Set on every pass, so the case without Bomby does not carry over into the next, and before
    // the level-up that chooses the card.
    lvl().Rules(CardType::Bomby).enabled = c.bombs;
    LevelUpTo(c.level);
    json shown = Queue()["onScreen"];
    ASSERT_FALSE(shown.is_null());
    EXPECT_EQ(shown["card"], c.card);
    EXPECT_EQ(shown["body"], c.term);
    EXPECT_EQ(shown["iconShown"], c.icon);
    LevelUpPanel& panel = *lvl().LevelUpPanel;
    EXPECT_EQ(panel.BodyImage->color, lvl().GetLevelColor(c.level - 1));
    EXPECT_EQ(panel.BodyText->text, eng::Localization::Get().GetTranslation(c.term));
    EXPECT_TRUE(gm().BlockInput);
    CloseAll();
    EXPECT_FALSE(gm().BlockInput);
    EXPECT_TRUE(Queue()["pending"].empty());
  }
}

TEST_F(LevelPresents, WhileTheLevelUpPanelShowsDragsDoNothingAndClosingFreesTheBoard) {
  Launch();
  ASSERT_TRUE(driver_->SetBoard({"", "", "", ""}, {"", "", "", ""}, ",3,2", ",-1,-1"));
  // Cleared after the launch, so the count below covers only the level-up.
  eng::Audio::Silent()->ClearPlayed();
  LevelUpTo(2);
  EXPECT_EQ(eng::Audio::Silent()->Count("levelup"), 1);
  // Drag succeeds even though the board ignores it: its result does not say that a card moved. The
  // empty column below is the real check.
  ASSERT_TRUE(driver_->Drag(0));
  driver_->Settle();
  EXPECT_TRUE(driver_->State()["columns"][0]["cards"].empty());
  ASSERT_TRUE(Close());
  ASSERT_TRUE(driver_->Drag(0));
  ASSERT_TRUE(driver_->Settle());
  EXPECT_EQ(driver_->State()["columns"][0]["cards"].size(), 1u);
}

// ---------------------------------------------------------------- pools and dealing

TEST_F(LevelPools, AtLevelOneNoPoolGrowsAndEveryCardIsNormal) {
  Launch();
  // Out of reach of the 5000 points, so the test stays at level 1, where no pool is unlocked.
  lvl().Levels[0].XP = 1e7;
  for (CardType t : {CardType::Undo, CardType::Wild, CardType::Bomby}) lvl().Rules(t).percentage = 100;
  lvl().AddScore(5000);
  EXPECT_EQ(lvl().GetPowerupPoints(), (std::array<int, 5>{0, 0, 0, 0, 0}));
  // Over a million points in each pool, together with the 100 percent chance set above, leaves the
  // locked level as the reason that every draw is Normal.
  lvl().SetPowerupPoints({1 << 20, 1 << 20, 0, 1 << 20, 0});
  for (int i = 0; i < 20; ++i) EXPECT_EQ(lvl().GetCardTypeToSpawn(), CardType::Normal);
}

TEST_F(LevelPools, ThresholdsScaleWithTheMultiplierAndADealtCardEmptiesItsPool) {
  // Stores a multiplier the badge was never told of.
  cascade::testsupport::ScreenUnchecked unchecked;
  Launch();
  ASSERT_TRUE(driver_->SetBoard({"", "", "", ""}, {"", "", "", ""}, ",3,2", ",-1,-1"));
  eng::PlayerPrefs::SetInt("Multiplier", 3);
  lvl().SetCurrentLevel(3);
  lvl().UndoSpawned = true;  // keep the Undo card out of it
  lvl().Rules(CardType::Wild).spawnInPoints = 500;
  lvl().Rules(CardType::Wild).percentage = 100;
  // The threshold is 500 points times the multiplier of 3, so 1500. At 1499 the dealt card is
  // Normal, at 1500 it is Wild.
  lvl().Rules(CardType::Wild).points = 1499;
  // The card dealt after a move goes to the back of the deck, so the last entry is the one just
  // chosen.
  auto backType = [&] { return driver_->State()["decks"][0]["cards"].back()["type"]; };
  ASSERT_TRUE(driver_->Drag(0));  // no merge: no points, the pool stays just short
  ASSERT_TRUE(driver_->Settle());
  EXPECT_EQ(backType(), "Normal");
  lvl().Rules(CardType::Wild).points = 1500;
  ASSERT_TRUE(driver_->Drag(1));
  ASSERT_TRUE(driver_->Settle());
  EXPECT_EQ(backType(), "Wild");
  EXPECT_EQ(lvl().Rules(CardType::Wild).points, 0);
}

TEST_F(LevelPools, OneUndoCardAtATimeAndNoneWhileTheUndoChargesAreFull) {
  Launch();
  ASSERT_TRUE(driver_->SetBoard({"", "", "", ""}, {"", "", "", ""}, ",3,2", ",-1,-1"));
  eng::PlayerPrefs::SetInt("Multiplier", 1);
  eng::PlayerPrefs::SetInt("UndoIntroduced", 1);  // its introduction is not under test here
  lvl().SetCurrentLevel(2);
  lvl().Rules(CardType::Undo).spawnInPoints = 100;
  lvl().Rules(CardType::Undo).percentage = 100;
  lvl().Rules(CardType::Undo).points = 100;
  // Level 99 is far above the levels reached here, so neither Wild nor Bomby can take the place of
  // the Undo card.
  lvl().Rules(CardType::Wild).unlockLevel = lvl().Rules(CardType::Bomby).unlockLevel = 99;
  gm().undoAvailable = 0;
  auto deckTypes = [&] {
    std::vector<std::string> t;
    json s = driver_->State();
    for (auto& c : s["decks"][0]["cards"]) t.push_back(c["type"]);
    // Keeps the back() calls below defined when the deck is empty; the comparison then fails with
    // a readable value.
    if (t.empty()) t.push_back("none");
    return t;
  };
  ASSERT_TRUE(driver_->Drag(0));
  ASSERT_TRUE(driver_->Settle());
  EXPECT_EQ(deckTypes().back(), "Undo");
  EXPECT_TRUE(lvl().UndoSpawned);
  EXPECT_EQ(lvl().Rules(CardType::Undo).points, 0);

  // While it waits in the deck no second one comes, and the pool keeps growing.
  lvl().AddScore(lvl().GetNextLevelXP());
  ASSERT_TRUE(Close());  // level 2 -> 3 brings its panel
  // Ten times the threshold of 100, so only the Undo card still in the deck can hold a second one
  // back. The pool must still read 1000 afterwards, as it is emptied only when its card is dealt.
  lvl().Rules(CardType::Undo).points = 1000;
  ASSERT_TRUE(driver_->Drag(1));
  ASSERT_TRUE(driver_->Settle());
  EXPECT_EQ(deckTypes().back(), "Normal");
  EXPECT_EQ(lvl().Rules(CardType::Undo).points, 1000);

  // Full charges stop it as well, even once the first one is gone.
  lvl().UndoSpawned = false;
  // The pool still holds its 1000 points here and UndoSpawned is cleared, so the full charges
  // alone decide. One charge below the maximum, the Undo card comes again.
  gm().undoAvailable = gm().play.MaxUndo;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lvl().GetCardTypeToSpawn(), CardType::Normal);
  gm().undoAvailable = gm().play.MaxUndo - 1;
  EXPECT_EQ(lvl().GetCardTypeToSpawn(), CardType::Undo);
}

// ---------------------------------------------------------------- level bar

TEST_F(LevelBar, GlidesUpEasingOutSnapsTheLastStepAndDropsAtOnce) {
  Launch();
  LevelPanel& bar = *lvl().LevelPanel;
  ASSERT_TRUE(bar.Progress);
  EXPECT_TRUE(bar.gameObject()->activeInHierarchy());
  bar.Progress->SetValueWithoutNotify(0.30f);
  bar.target = 0.60f;
  bar.updating = true;
  // Two equal stretches of time are compared. The first gain is subtracted from the second
  // reading, so later holds only what the bar moved in the second quarter of a second.
  driver_->Seconds(0.25f);
  float early = bar.Progress->value() - 0.30f;
  driver_->Seconds(0.25f);
  float later = bar.Progress->value() - 0.30f - early;
  EXPECT_GT(early, later * 1.5f);  // fast at first, slower later
  // About two seconds in all. A glide that slows down only creeps toward its goal, so the exact
  // 0.60 and the cleared updating flag show that the last bit is snapped.
  driver_->Seconds(1.6f);
  EXPECT_FLOAT_EQ(bar.Progress->value(), 0.60f);
  EXPECT_FALSE(bar.updating);

  bar.Progress->SetValueWithoutNotify(0.8f);
  // A target below the present value, as after a level-up, is reached in a single frame with no
  // glide.
  bar.target = 0;
  bar.updating = true;
  driver_->Frames(1);
  EXPECT_EQ(bar.Progress->value(), 0);

  lvl().SetCurrentLevel(7);
  EXPECT_EQ(bar.CurrentLevel->text, "7");
  EXPECT_EQ(bar.NextLevel->text, "8");
  EXPECT_EQ(bar.CurrentImage->color, lvl().GetLevelColor(6));
  EXPECT_EQ(bar.NextImage->color, lvl().GetLevelColor(7));
}

TEST_F(LevelBar, ExperienceMovesTheBarAndAThemeRecoloursLevels) {
  Launch();
  lvl().Levels[0].XP = 1000;
  lvl().AddScore(250);
  driver_->Seconds(4);
  EXPECT_FLOAT_EQ(lvl().LevelPanel->Progress->value(), 0.25f);

  // A copy, so the edits below do not alter the theme held by the selector.
  Theme t = Global::instance->themes->GetCurrentTheme();
  t.CardColors = {{1, 0, 0, 1}, {0, 1, 0, 1}};  // fewer than the levels: the rest keep theirs
  t.LevelSliderBG = {0.1f, 0.2f, 0.3f, 1};
  eng::Color third = lvl().GetLevelColor(2);
  lvl().UpdateTheme(t);
  EXPECT_EQ(lvl().GetLevelColor(0), (eng::Color{1, 0, 0, 1}));
  EXPECT_EQ(lvl().GetLevelColor(2), third);
  EXPECT_EQ(lvl().LevelPanel->CurrentImage->color, (eng::Color{1, 0, 0, 1}));
  EXPECT_EQ(lvl().LevelPanel->ProgressBackground->color, t.LevelSliderBG);
}

// ---------------------------------------------------------------- challenge mode

TEST_F(LevelChallengeMode, OnlyTheChallengesCardsComeAndTheLevelNeverChanges) {
  // Does not use Launch, because the mode has to be set after the driver is built and before the
  // game scene loads.
  driver_ = std::make_unique<Driver>(dir_, 3);
  Global::GameMode = eGameMode::challenge;
  driver_->engine().LoadSceneNow(kGameScene);
  LevelSystem* l = driver_->engine().FindObjectOfType<LevelSystem>(true);
  ASSERT_NE(l, nullptr);
  FakeChallenge challenge;
  challenge.settings.enablePowerups = true;
  PowerUpRules& wild = challenge.settings.cards[*PowerUpIndex(CardType::Wild)];
  wild.enabled = true;
  wild.spawnInPoints = 200;
  wild.percentage = 100;
  // Set before the first frames run, so the level system finds the challenge when it decides
  // whether to show the level panel or the challenge's bar.
  l->challenge = &challenge;
  driver_->Frames(3);

  EXPECT_FALSE(l->LevelPanel->gameObject()->activeInHierarchy());
  EXPECT_TRUE(challenge.barShown);
  eng::PlayerPrefs::SetInt("Multiplier", 2);
  // Undo and Bomby are filled far past any threshold, yet the challenge enables only Wild, so
  // neither may ever be drawn.
  l->SetPowerupPoints({1 << 20, 0, 0, 1 << 20, 0});
  // Score and experience differ by one point on purpose: 400 gives a progress of 0.4, whereas the
  // 399 experience points would give 0.399.
  GameManager::instance->ChangeScore(400);
  l->AddScore(399);
  EXPECT_EQ(l->CurrentLevel, 1);
  // The bar follows the score, the challenge's goal, not the experience.
  EXPECT_FLOAT_EQ(challenge.progress, 0.4f);
  EXPECT_EQ(l->GetCardTypeToSpawn(), CardType::Normal);  // 399 < 200 x 2
  l->AddScore(1e7);
  EXPECT_EQ(l->CurrentLevel, 1);
  EXPECT_EQ(l->GetCardTypeToSpawn(), CardType::Wild);
  // Drawing the Wild card emptied its pool, so the next ten draws are Normal.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(l->GetCardTypeToSpawn(), CardType::Normal);
  // The challenge lives on this test's stack while the driver lasts until TearDown, so the pointer
  // is cleared before it dangles.
  l->challenge = nullptr;
}

// ---------------------------------------------------------------- popup queue

TEST_F(PopupQueue, CelebrationFirstThenLevelUpThenThemeUnlockWhateverTheRequestOrder) {
  Launch();
  auto& theme = gm().gameObject()->AddComponent<FakeThemePopup>();
  theme.Type = PopupType::ThemeUnlock;
  popups().ThemeUnlockPanel = &theme;
  int cleared = 0;
  PopupManager::OnPopupsCleared.Subscribe([&] { ++cleared; }, &popups());
  Start2048();

  const Theme& unlocked = Global::instance->themes->GetDefaultTheme();
  // Requested before the level-up on purpose. The pending list keeps the order of the requests,
  // but the level-up is shown first.
  popups().ShowThemeUnlockPanel(unlocked);
  lvl().Levels[0].XP = 10;
  lvl().AddScore(10);
  json q = Queue();
  EXPECT_EQ(q["pending"], (json{"ThemeUnlock", "LevelUp"}));
  EXPECT_EQ(q["celebrations"], 1);
  EXPECT_TRUE(q["onScreen"].is_null());
  EXPECT_TRUE(q["canPause"] == false);
  EXPECT_EQ(theme.shows, 0);

  ASSERT_TRUE(Until([&] { return popups().OnScreen() != nullptr; }));
  EXPECT_EQ(popups().PendingVisualization.size(), 0u);
  EXPECT_EQ(Queue()["onScreen"]["type"], "LevelUp");
  EXPECT_EQ(theme.shows, 0);
  ASSERT_TRUE(Close());
  EXPECT_EQ(theme.shows, 1);
  EXPECT_EQ(theme.theme, &unlocked);
  EXPECT_EQ(Queue()["onScreen"]["type"], "ThemeUnlock");
  // The cleared event must wait for the last popup to close, not fire when the last one leaves the
  // waiting list.
  EXPECT_EQ(cleared, 0);
  theme.Hide();
  EXPECT_TRUE(Queue()["pending"].empty());
  EXPECT_EQ(cleared, 1);
}

TEST_F(PopupQueue, PanelsAMoveRaisesWaitForItsChainAndItsCelebration) {
  Launch();
  // 4 onto 4 makes 8, onto 8 makes 16: a chain of two, and it levels up at the drop.
  ASSERT_TRUE(driver_->SetBoard({",3,2", "", "", ""}, {",-1,-1", "", "", ""}, ",2,1", ",-1,-1"));
  lvl().Levels[0].XP = 10;
  ASSERT_TRUE(driver_->Drag(0));
  driver_->Frames(2);
  EXPECT_TRUE(gm().IsAnimationInProgress());
  EXPECT_TRUE(Queue()["onScreen"].is_null()) << "the chain plays in sight";
  EXPECT_EQ(Queue()["pending"], (json{"LevelUp"}));
  ASSERT_TRUE(driver_->Settle());
  EXPECT_EQ(Queue()["onScreen"]["type"], "LevelUp");
  CloseAll();

  // A 2048 that levels up: its celebration and the multiplier's raise play first.
  ASSERT_TRUE(driver_->SetBoard({",10", "", "", ""}, {",-1", "", "", ""}, ",10,1", ",-1,-1"));
  // The closings above left the game at a higher level, so the requirement to lower is the current
  // level's row and no longer row 0.
  lvl().Levels[lvl().CurrentLevel - 1].XP = 10;
  ASSERT_TRUE(driver_->Drag(0));
  bool celebrated = false;
  ASSERT_TRUE(Until([&] {
    // Remembered across frames, because the celebration is already over by the time the panel
    // appears.
    celebrated = celebrated || popups().Celebrating() != nullptr;
    if (popups().OnScreen()) {
      EXPECT_TRUE(celebrated && !gm().Multiplier2048Running());
    }
    return popups().OnScreen() != nullptr;
  }));
  EXPECT_EQ(Queue()["onScreen"]["type"], "LevelUp");
}

TEST_F(PopupQueue, TwoLevelUpsBehindAnotherPopupBothShowTheSecondOnesData) {
  Launch();
  popups().ShowPowerupPanel(CardType::Bomby);
  LevelUpTo(2);  // Undo
  LevelUpTo(3);  // Wild
  // The popup on screen stays in the pending list until it closes, so Bomby's introduction is
  // counted as well.
  EXPECT_EQ(Queue()["pending"], (json{"PowerUP", "LevelUp", "LevelUp"}));
  ASSERT_TRUE(Close());
  // Both requests use the one level-up panel, and the second overwrote its content before either
  // was shown, so Undo is never seen.
  for (int i = 0; i < 2; ++i) {
    json shown = Queue()["onScreen"];
    ASSERT_EQ(shown["type"], "LevelUp") << i;
    EXPECT_EQ(shown["card"], "WILD CARD");
    EXPECT_EQ(shown["body"], "LevelUpWild");
    ASSERT_TRUE(Close());
  }
  EXPECT_TRUE(Queue()["onScreen"].is_null());
  EXPECT_TRUE(Queue()["pending"].empty());
}

TEST_F(PopupQueue, IntroductionsBehindAnotherPopupShowTheLatestTypeAndOnlyItCountsAsSeen) {
  Launch();
  LevelUpTo(2);
  // Both introductions share one panel as well. The Undo request replaces Wild, so Wild stays
  // marked as not yet introduced.
  popups().ShowPowerupPanel(CardType::Wild);
  popups().ShowPowerupPanel(CardType::Undo);
  ASSERT_TRUE(Close());
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Queue()["onScreen"]["card"], "Undo") << i;
    EXPECT_EQ(static_cast<PowerUpPanel*>(popups().PowerUpPanel.get())->TitleLocalize->term(), "UndoCard");
    ASSERT_TRUE(Close());
  }
  EXPECT_TRUE(PowerUpPanel::UndoIntroduced());
  EXPECT_FALSE(PowerUpPanel::WildIntroduced());
  EXPECT_FALSE(gm().BlockInput);
}

TEST_F(PopupQueue, APausedGameHoldsATutorialUntilResumeAndThenRefusesThePause) {
  Launch();
  auto& tutorial = gm().gameObject()->AddComponent<FakeTutorialPopup>();
  tutorial.Type = PopupType::InteractiveTutorial;
  popups().InteractiveTutorialPanel = &tutorial;
  ASSERT_TRUE(driver_->TapObject("PauseButton"));
  EXPECT_TRUE(popups().IsPaused);
  popups().ShowInteractiveTutorial(TutorialType::FirstGame);
  driver_->Frames(5);
  EXPECT_EQ(tutorial.shows, 0);
  EXPECT_EQ(Queue()["pending"], (json{"InteractiveTutorial"}));

  ASSERT_TRUE(driver_->TapObject("ResumeButton"));
  // Resuming shows the held popup without any further request.
  EXPECT_EQ(tutorial.shows, 1);
  EXPECT_FALSE(popups().IsPaused);
  ASSERT_TRUE(driver_->TapObject("PauseButton"));  // a popup waits: no pause
  EXPECT_FALSE(popups().IsPaused);
  EXPECT_FALSE(Global::instance->GUIMan->menuPanel->activeSelf());
  tutorial.Hide();
  EXPECT_TRUE(popups().CanPause());
}

TEST_F(PopupQueue, PausingDuringACelebrationDoesNotStartItAgain) {
  // The same 2048 with and without a pause in the middle looks and ends the same.
  auto run = [&](bool pause) {
    std::string base = dir_;
    // Each run gets its own subfolder, so the second does not start from the first one's save. The
    // base path is restored right after the launch, so TearDown removes both.
    dir_ = base + (pause ? "/paused" : "/plain");
    std::filesystem::create_directories(dir_);
    Launch();
    dir_ = base;
    eng::Audio::Silent()->ClearPlayed();
    Start2048();
    // The reference turns false once the card is destroyed, which watch takes as the end of the
    // celebration. Until then it records the largest scale seen.
    eng::Ref<Card> card = popups().Celebrating();
    float zoom = 0;
    auto watch = [&] {
      if (card) zoom = std::max(zoom, card->transform().localScale.x);
      return !card;
    };
    // The result is ignored: the card should still be there after half a second, and this only
    // brings the pause into the middle of the zoom.
    Until(watch, 0.5f);  // well into the zoom
    if (pause) {
      EXPECT_TRUE(popups().CanPause());
      EXPECT_TRUE(driver_->TapObject("PauseButton"));
      EXPECT_TRUE(popups().IsPaused);
      EXPECT_TRUE(driver_->TapObject("ResumeButton"));
    }
    EXPECT_TRUE(Until(watch));
    EXPECT_TRUE(driver_->Settle());
    json s = driver_->State();
    // Rounded to two decimals, so tiny differences in the peak scale between the two runs do not
    // count.
    return json{{"zoom", std::round(zoom * 100) / 100},
                {"2048", eng::Audio::Silent()->Count("2048")},
                {"columns", s["columns"]},
                {"multiplier", s["multiplier"]}};
  };
  json plain = run(false);
  json paused = run(true);
  EXPECT_EQ(paused, plain);
  // Two runs that never played the sound would also compare equal, so this makes sure it was
  // heard.
  EXPECT_GE(plain["2048"].get<int>(), 1);
}

TEST_F(PopupQueue, AChallengeResultIsShownAtOnceWhenIdleAndAfterTheOthersWhenQueued) {
  Launch();
  auto& result = gm().gameObject()->AddComponent<FakeChallengePopup>();
  popups().ChallengePopupPanel = &result;
  // Run again by hand because the panel was swapped after the scene had been created.
  popups().Awake();  // the creation step gives it its own type, whatever the scene said
  EXPECT_EQ(result.Type, PopupType::ChallengeResult);

  popups().ShowChallengePanel(nullptr);
  EXPECT_EQ(result.shows, 1);
  EXPECT_TRUE(popups().CanPause());  // shown at once, it is not in the list
  result.Hide();

  LevelUpTo(2);
  popups().ShowChallengePanel(nullptr);
  EXPECT_EQ(result.shows, 1);
  EXPECT_EQ(Queue()["pending"], (json{"LevelUp", "ChallengeResult"}));
  // Closing the level-up brings the waiting result up, so its count goes from 1 to 2.
  ASSERT_TRUE(Close());
  EXPECT_EQ(result.shows, 2);
  result.Hide();
  EXPECT_TRUE(Queue()["pending"].empty());
}

TEST_F(PopupQueue, ClearedLevelUpPopupsAddNothingAndRequestsForGonePanelsAreHarmless) {
  Launch();
  popups().EnableLevelUpPopups = false;
  LevelUpTo(2);
  EXPECT_EQ(lvl().CurrentLevel, 2);
  EXPECT_TRUE(Queue()["pending"].empty());
  EXPECT_FALSE(gm().BlockInput);
  // Reports for popups or cards the queue does not hold still advance it.
  popups().OnHide(popups().LevelUpPanel.get());
  popups().OnComplete(nullptr);
  EXPECT_TRUE(popups().idle());
}

// The introduction pictures the card as the board draws it, in whatever theme is on.
TEST_F(PopupQueue, IntroductionsPictureTheCardAsTheBoardDrawsIt) {
  Launch();
  CloseAll();
  // SolitaireClassic draws its own faces on white; Halloween its own Wild card.
  for (const std::string uid : {"8dc4057ae5a0207", "8dc5a063d1abf87", "8dc3aa17ecc5807"}) {
    ASSERT_TRUE(driver_->SelectTheme(uid));
    CloseAll();
    driver_->Seconds(0.1f);
    for (CardType type : {CardType::Undo, CardType::Wild, CardType::Bomby}) {
      SCOPED_TRACE(uid + " " + std::to_string(static_cast<int>(type)));
      // The type goes into the column's type list as a number, so the card on the board is the
      // very kind the panel will picture. Its value 3 stands for 8, the number expected below for
      // all but Wild.
      ASSERT_TRUE(driver_->SetBoard({",3", "", "", ""}, {std::string(",") + std::to_string(static_cast<int>(type)), "", "", ""},
                                    ",2,2", ",-1,-1"));
      Card* onBoard = gm().slots[0].get();
      ASSERT_NE(onBoard, nullptr);
      ASSERT_EQ(onBoard->Type, type);
      popups().ShowPowerupPanel(type);
      json art = Queue()["onScreen"]["art"];
      EXPECT_EQ(art["body"], onBoard->body->sprite);
      const bool icon = onBoard->PowerUpIcon->enabled();
      // The sprite name counts only while the icon is enabled; a hidden icon may still hold one,
      // and the panel must then report none.
      EXPECT_EQ(art["icon"], icon ? onBoard->PowerUpIcon->sprite : "");
      EXPECT_EQ(art["number"], type == CardType::Wild ? "" : "8");
      EXPECT_EQ(static_cast<PowerUpPanel*>(popups().PowerUpPanel.get())->CardBody->color, onBoard->body->color);
      // Closed on every pass, so the next introduction is shown at once and not queued behind this
      // one.
      ASSERT_TRUE(Close());
    }
  }
}

// "New Theme!" says which theme was won.
TEST_F(PopupQueue, TheThemeUnlockPopupNamesTheTheme) {
  Launch();
  CloseAll();
  ThemeSelector* themes = Global::Themes();
  ASSERT_NE(themes, nullptr);
  for (const char* uid : {"8dc79124acf3907", "8dc4057ae5a0207"}) {
    const Theme* theme = themes->GetTheme(uid);
    ASSERT_NE(theme, nullptr);
    popups().ShowThemeUnlockPanel(*theme);
    json shown = Queue()["onScreen"];
    ASSERT_EQ(shown["theme"], uid);
    EXPECT_EQ(shown["themeName"], eng::Localization::Get().GetTranslation("ThemeName" + theme->ThemeName));
    // The comparison above would also hold if both names were empty, so the name itself is
    // checked.
    EXPECT_FALSE(shown["themeName"].get<std::string>().empty());
    ASSERT_TRUE(Close());
  }
}
