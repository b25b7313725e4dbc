// Scores, merge points and the lasting keys, as a player and the next launch see them.
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <filesystem>
#include <memory>

#include "app/global.hpp"
#include "board/card.hpp"
#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "platform/files/files.hpp"
#include "platform/store/player_prefs.hpp"
#include "progression/level_system.hpp"
#include "services/player_prefs_manager.hpp"
#include "screen_support.hpp"

using namespace cascade;

namespace {

// Makes real drops through a Driver on a temporary folder. The folder is declared before the
// driver, so it outlives it.
class ScoringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver_ = std::make_unique<Driver>(dir_, 3);
    ASSERT_TRUE(driver_->Start());
    // Keep the player on level 1, so experience reads as the points earned.
    gm().lvlSys->Levels[0].XP = 1e9;
  }
  void TearDown() override {
    // The mode is global and would carry over from the challenge test. It goes back before the
    // driver is destroyed, so shutdown runs in regular mode too.
    Global::GameMode = eGameMode::regular;
    driver_.reset();
  }
  GameManager& gm() { return *driver_->game(); }
  // Drops the front card (value exponent v) on a column built from the string.
  int DropOn(const std::string& column, const std::string& types, int v, int type = -1) {
    // ",7,6,5" is a column of 128, 64, 32, and the drop lands on the 32. The deck gets the tested
    // card in front and a 2 behind it.
    EXPECT_TRUE(driver_->SetBoard({column, "", "", ""}, {types, "", "", ""}, "," + std::to_string(v) + ",1",
                                  "," + std::to_string(type) + ",-1"));
    // Experience adds up over several drops in one test, so the points are a difference.
    int xp = gm().lvlSys->XPCount;
    EXPECT_TRUE(driver_->Drag(0));
    EXPECT_TRUE(driver_->Settle());
    return gm().lvlSys->XPCount - xp;
  }
  testsupport::QuietLog quiet_;
  testsupport::TempDir temp_{"cascade-score"};
  const std::string& dir_ = temp_.path();
  std::unique_ptr<Driver> driver_;
};

}  // namespace

TEST_F(ScoringTest, ChainScoresFaceTimesPositionTimesTheStoredMultiplier) {
  // Resets the score and stores a multiplier behind the HUD.
  cascade::testsupport::ScreenUnchecked unchecked;
  for (int multiplier : {1, 3}) {
    SCOPED_TRACE(multiplier);
    eng::PlayerPrefs::SetInt("Multiplier", multiplier);
    gm().targetScore = {};
    int points = DropOn(",7,6,5", ",-1,-1,-1", 5);  // a 32 on 128, 64, 32
    EXPECT_EQ(points, 1088);                          // merge points ignore the multiplier
    EXPECT_EQ(gm().GetScore(), 1088 * multiplier);
  }
}

TEST_F(ScoringTest, MergePointsOfAttachChainAndWildDrops) {
  // Resets the score behind the HUD.
  cascade::testsupport::ScreenUnchecked unchecked;
  struct Case {
    const char* name;
    std::string column, types;
    int value, type, points;
  } cases[] = {
      {"attach", ",5", ",-1", 2, -1, 0},
      {"one merge of two 2s", ",1", ",-1", 1, -1, 4},
      {"wild on 8, 4 predicts both", ",3,2", ",-1,-1", 1, 1, 8 + 2 * 16},
  };
  eng::PlayerPrefs::SetInt("Multiplier", 1);
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    gm().targetScore = {};
    EXPECT_EQ(DropOn(c.column, c.types, c.value, c.type), c.points);
  }
}

TEST_F(ScoringTest, BestScoreRisesAsSoonAsTheScorePassesIt) {
  eng::PlayerPrefs::SetInt("Multiplier", 1);
  // The best is held in the game object and in the store, so both start at 10. The first 6 stays
  // below it; the second makes 12 and moves both.
  gm().highScore = 10;
  eng::PlayerPrefs::SetInt("HighScore", 10);
  gm().ChangeScore(6);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("HighScore"), 10);
  gm().ChangeScore(6);
  EXPECT_EQ(gm().highScore, 12);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("HighScore"), 12);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("CurrentScore"), 12);
  EXPECT_EQ(gm().totalScore, 12);
}

TEST_F(ScoringTest, ChallengeScoresNeverWriteTheRegularGamesKeys) {
  eng::PlayerPrefs::SetInt("Multiplier", 4);
  eng::PlayerPrefs::SetInt("CurrentScore", 50);
  eng::PlayerPrefs::SetInt("HighScore", 60);
  // Switched after the raw writes, so the setters below meet known values in challenge mode.
  Global::GameMode = eGameMode::challenge;
  gm().ChangeScore(1000);
  EXPECT_EQ(gm().GetScore(), 1000);  // counted once, whatever the stored multiplier
  PlayerPrefsManager::SetScore(7);
  PlayerPrefsManager::SetHighScore(7);
  PlayerPrefsManager::SetMultiplier(7);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("CurrentScore"), 50);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("HighScore"), 60);
  EXPECT_EQ(PlayerPrefsManager::GetMultiplier(), 4);
}

TEST_F(ScoringTest, StringListsWrittenLongThenShort) {
  // The length sits under the bare key, the items under the key plus an index. The shorter write
  // replaces the length and item 0.
  PlayerPrefsManager::SetUnlockedThemes({"a", "b", "c"});
  PlayerPrefsManager::SetUnlockedThemes({"z"});
  EXPECT_EQ(eng::PlayerPrefs::GetInt("UnlockTheme"), 1);
  EXPECT_EQ(PlayerPrefsManager::GetUnlockedThemes(), (std::vector<std::string>{"z"}));
  EXPECT_EQ(eng::PlayerPrefs::GetString("UnlockTheme1"), "b");  // left behind, never read
  eng::LogCapture logs;
  EXPECT_TRUE(PlayerPrefsManager::GetCompletedChallenges().empty());
  EXPECT_TRUE(logs.Contains("No completed challenges found"));
}

TEST_F(ScoringTest, FreshInstallDefaults) {
  // Starting the driver has already stored values such as the multiplier, so the store is emptied
  // first.
  eng::PlayerPrefs::DeleteAll();
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Level", 1), 1);
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("Sound"));
  EXPECT_EQ(PlayerPrefsManager::GetMultiplier(), 0);
  EXPECT_EQ(PlayerPrefsManager::GetDevSettings(), "");
}

TEST_F(ScoringTest, AStoreFromAnotherBuildReadsWithDefaults) {
  // Unknown keys and keys of the wrong type, as an older or newer build might
  // leave them, written while the app is closed.
  driver_.reset();
  eng::PlayerPrefs::SetString("HighScore", "lots");
  eng::PlayerPrefs::SetFloat("Multiplier", 2.5f);
  eng::PlayerPrefs::SetString("SomethingNew", "x");
  eng::PlayerPrefs::SetInt("TotalScore", 99);
  eng::PlayerPrefs::Close();
  driver_ = std::make_unique<Driver>(dir_, 3);
  ASSERT_TRUE(driver_->Start());
  // Text under an integer key reads as 0 and does not stop the launch.
  EXPECT_EQ(gm().highScore, 0);
  EXPECT_EQ(gm().totalScore, 99);
  EXPECT_EQ(gm().GetMultiplier(), 1);  // a new game stores its own
  EXPECT_EQ(driver_->State()["decks"][0]["cards"].size(), 2u);
}
