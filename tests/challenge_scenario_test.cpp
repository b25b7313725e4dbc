// Challenge games played through the headless driver: the budget, the fixed
// sequence, completion, the timer, and what a challenge must never touch.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/game_manager.hpp"
#include "board/save_game_system.hpp"
#include "platform/backends/headless/headless_backend.hpp"
#include "challenge_support.hpp"
#include "platform/files/files.hpp"
#include "progression/level_system.hpp"
#include "platform/store/player_prefs.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

std::vector<int> Deck(const json& state) {
  std::vector<int> out;
  for (auto& c : state["decks"][0]["cards"]) out.push_back(c["value"]);
  return out;
}

// The front card dropped on COLUMN, and the score once the board is at rest.
int ScoreAfterPlay(Driver& d, int column) {
  EXPECT_TRUE(d.Drag(column));
  d.Settle();
  return d.State()["score"].get<int>();
}

// The front card of each of N plays, one a column in turn.
std::vector<int> FrontsOfPlays(Driver& d, int n) {
  std::vector<int> fronts;
  for (int i = 0; i < n; ++i) {
    fronts.push_back(Deck(d.State()).at(0));
    EXPECT_TRUE(d.Drag(i % 4));
    d.Settle();
  }
  return fronts;
}

class ChallengeGame : public testsupport::ChallengeFixture {};

TEST_F(ChallengeGame, FixedSequenceCyclesAndTheBudgetEndsIt) {
  Driver& d = Launch();
  Challenge shape = Sequence({3, 5, 7, 9}, 6);
  shape.undoAvailable = 2;
  ASSERT_TRUE(Start(shape));
  json s = d.State();
  EXPECT_EQ(s["gameMode"], "challenge");
  EXPECT_EQ(Deck(s), (std::vector<int>{3, 5}));
  EXPECT_EQ(s["undoAvailable"], 2);
  auto* headless = dynamic_cast<eng::HeadlessBackend*>(d.engine().backend());
  ASSERT_NE(headless, nullptr);
  const eng::TextOnScreen* undos = headless->Screen(d.engine()).TextOf("Count");
  ASSERT_NE(undos, nullptr);
  EXPECT_EQ(undos->text, "2") << "the undo control shows the challenge's undos";
  // Each play deals the next of the sequence, round again after its end.
  EXPECT_EQ(FrontsOfPlays(d, 6), (std::vector<int>{3, 5, 7, 9, 3, 5}));
  // The budget of 6 is spent: the deal after the last card was refused, and
  // the one after that asked for the result.
  s = d.State();
  EXPECT_TRUE(Deck(s).empty());
  EXPECT_EQ(s["challenges"]["current"]["CardsRemaining"], 0);
  EXPECT_LT(s["challenges"]["current"]["TurnsRemaining"].get<int>(), 0);
}

TEST_F(ChallengeGame, ReachingTheTargetRecordsTheChallengeOnceAndStoresIt) {
  Driver& d = Launch();
  ASSERT_TRUE(Start(Score(12, 40)));
  const Challenge& c = Shaped();
  // 2 on 2 makes 4, then 4 on 4 makes 8: 4 + 8 = 12, exactly the target.
  ASSERT_TRUE(d.SetBoard({",1", ",2", "", ""}, {",-1", ",-1", "", ""}, ",1,2", ",-1,-1"));
  EXPECT_EQ(ScoreAfterPlay(d, 0), 4);
  EXPECT_TRUE(Global::Challenges()->completedChallenges.empty());
  EXPECT_EQ(ScoreAfterPlay(d, 1), 12);
  json s = d.State();
  EXPECT_EQ(s["challenges"]["completed"], json::array({c.UID}));
  EXPECT_EQ(eng::PlayerPrefs::GetInt("CompletedChallenges", 0), 1);
  // Playing on and replaying adds nothing.
  ASSERT_TRUE(d.Drag(2));
  d.Settle();
  ASSERT_TRUE(d.StartChallenge(c.UID));
  EXPECT_EQ(d.State()["score"], 0);
  EXPECT_EQ(Global::Challenges()->completedChallenges.size(), 1u);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("CompletedChallenges", 0), 1);
}

TEST_F(ChallengeGame, NeverTouchesTheRegularGameTheBestScoreOrTheThemes) {
  Driver& d = Launch();
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(d.SetBoard({",3", "", "", ""}, {",-1", "", "", ""}, ",3,1", ",-1,-1"));
  ASSERT_TRUE(d.Drag(0));
  d.Settle();
  const json regular = d.State();
  // Starting a challenge from a regular game keeps the move just made.
  Challenge shape = Score(kOutOfReach, 200);
  shape.enableMultiplier = true;
  ASSERT_TRUE(Start(shape));
  const int best = eng::PlayerPrefs::GetInt("HighScore", 0), total = eng::PlayerPrefs::GetInt("TotalScore", 0);
  const int level = eng::PlayerPrefs::GetInt("Level", 1);
  const auto themes = regular["unlockedThemes"];
  EXPECT_EQ(total, 16);
  ASSERT_TRUE(d.SetBoard({",10", ",10", ",9", ",9"}, {",-1", ",-1", ",-1", ",-1"}, ",10,9", ",-1,-1"));
  EXPECT_GE(ScoreAfterPlay(d, 0), 2048);
  d.Pause(true);
  d.Pause(false);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("HighScore", 0), best);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("TotalScore", 0), total);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Level", 1), level);
  EXPECT_EQ(d.State()["unlockedThemes"], themes);
  // Back to a regular game: the board is the one left behind.
  ASSERT_TRUE(d.Start());
  json back = d.State();
  EXPECT_EQ(back["columns"], regular["columns"]);
  EXPECT_EQ(back["score"], regular["score"]);
}

TEST_F(ChallengeGame, TimeChallengeRunsOutAndHoldsWhilePaused) {
  Driver& d = Launch();
  ASSERT_TRUE(Start(Timed(3, 100)));
  float start = d.State()["challenges"]["current"]["timer"];
  EXPECT_LT(start, 3.0f);
  EXPECT_GT(start, 2.0f);
  // The pause menu holds the timer.
  BoardHud::OnPause.Invoke(true);
  d.Seconds(1);
  EXPECT_FLOAT_EQ(d.State()["challenges"]["current"]["timer"].get<float>(), start);
  BoardHud::OnPause.Invoke(false);
  d.Seconds(4);
  json s = d.State();
  EXPECT_EQ(s["challenges"]["current"]["timer"], 0.0);
  EXPECT_TRUE(Global::Challenges()->completedChallenges.empty());
}

TEST_F(ChallengeGame, EndingAChallengeLeavesTheRegularSaveAndLevelAlone) {
  Driver& d = Launch();
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(d.SetBoard({",3", "", "", ""}, {",-1", "", "", ""}, ",3,1", ",-1,-1"));
  d.Pause(true);
  const std::string save = eng::files::Join(eng::files::DataFolder(), "MainSave.sav");
  const auto before = eng::files::ReadAll(save);
  ASSERT_TRUE(before.has_value());
  const int level = eng::PlayerPrefs::GetInt("Level", 1);

  ASSERT_TRUE(Start(Score(kOutOfReach, 200)));
  std::string col = ",9,10,9,10,9,10,9,10,9,10", t = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
  ASSERT_TRUE(d.SetBoard({col, col, col, col}, {t, t, t, t}, ",6,5", ",-1,-1"));
  ASSERT_TRUE(GameManager::instance->IsDeadEnd);
  // Declining the second chance ends the challenge game.
  GameManager::instance->lvlSys->CurrentLevel = level + 7;
  GameManager::instance->EndGame();
  d.Seconds(5);
  EXPECT_EQ(eng::files::ReadAll(save), before);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Level", 1), level);
}

TEST_F(ChallengeGame, AMultiplierNeverStoredCountsAsOne) {
  Driver& d = Launch();
  ASSERT_FALSE(eng::PlayerPrefs::HasKey("Multiplier"));
  Challenge shape = Score(4, 40);
  shape.enableMultiplier = true;
  ASSERT_TRUE(Start(shape));
  ASSERT_TRUE(d.SetBoard({",1", "", "", ""}, {",-1", "", "", ""}, ",1,2", ",-1,-1"));
  EXPECT_EQ(ScoreAfterPlay(d, 0), 4);
  EXPECT_EQ(Global::Challenges()->completedChallenges.size(), 1u);
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("Multiplier")) << "a challenge stores no multiplier";
}

json OnScreen(Driver& d) { return d.State()["popups"]["onScreen"]; }

TEST_F(ChallengeGame, AnUndoGivesBackTheCardsItsMoveDealt) {
  Driver& d = Launch();
  Challenge shape = Sequence({3, 5, 7, 9}, 6);
  shape.undoAvailable = 2;
  ASSERT_TRUE(Start(shape));
  ASSERT_TRUE(d.Drag(0));
  d.Settle();
  ASSERT_TRUE(d.Drag(1));
  d.Settle();
  EXPECT_EQ(d.State()["challenges"]["current"]["CardsRemaining"], 2);
  ASSERT_TRUE(d.TapObject("UndoButton"));
  d.Settle();
  ASSERT_TRUE(d.TapObject("UndoButton"));
  d.Settle();
  json s = d.State();
  EXPECT_EQ(Deck(s), (std::vector<int>{3, 5}));
  EXPECT_EQ(s["challenges"]["current"]["CardsRemaining"], 4);
  // The sequence picks up where the first move left it, and the budget still buys six plays.
  EXPECT_EQ(FrontsOfPlays(d, 6), (std::vector<int>{3, 5, 7, 9, 3, 5}));
}

TEST_F(ChallengeGame, ASpentBudgetLeavesTheDealtCardsToPlayBeforeTheResult) {
  Driver& d = Launch();
  ASSERT_TRUE(Start(Timed(600, 3)));
  // The third card is dealt by the first play: the budget is spent, two cards are left.
  for (int played = 0; played < 3; ++played) {
    EXPECT_TRUE(OnScreen(d).is_null()) << "after " << played << " plays";
    ASSERT_EQ(Deck(d.State()).size(), played == 0 ? 2u : 3u - static_cast<unsigned>(played));
    ASSERT_TRUE(d.Drag(played));
    d.Settle();
  }
  json shown = OnScreen(d);
  ASSERT_FALSE(shown.is_null());
  EXPECT_EQ(shown["type"], "ChallengeResult");
  EXPECT_FALSE(shown["challengeCompleted"].get<bool>());
}

TEST_F(ChallengeGame, TheResultWaitsForTheLastChainAndTellsWhatItReached) {
  Driver& d = Launch();
  // Two cards: the first play scores 4 + 8 = 20; the last one's chain scores 16,
  // then 32 twice over, and only that second step passes the goal. (A result
  // already on screen turns to a win the same way.)
  ASSERT_TRUE(Start(Score(37, 2)));
  const Challenge& c = Shaped();
  ASSERT_TRUE(d.SetBoard({",2,1", ",4,3", "", ""}, {",-1,-1", ",-1,-1", "", ""}, ",1,3", ",-1,-1"));
  ASSERT_EQ(ScoreAfterPlay(d, 0), 20);
  ASSERT_TRUE(d.Drag(1));
  d.Frames(2);
  EXPECT_TRUE(OnScreen(d).is_null()) << "the spent budget asks at the drop; the result waits for the chain";
  d.Settle();
  json s = d.State();
  EXPECT_EQ(s["score"], 100);
  EXPECT_EQ(s["challenges"]["completed"], json::array({c.UID}));
  EXPECT_TRUE(s["popups"]["onScreen"]["challengeCompleted"].get<bool>()) << "the popup says what the record says";
}

TEST_F(ChallengeGame, WithoutMultiplyingNoBadgeRisesAndNoAdvertRefillsTheUndos) {
  Driver& d = Launch();
  eng::PlayerPrefs::SetInt("Multiplier", 3);
  Challenge shape = Score(kOutOfReach, 40);
  shape.undoAvailable = 0;
  ASSERT_TRUE(Start(shape));
  d.Seconds(2);  // the advert poll has run: one is available
  json s = d.State();
  EXPECT_FALSE(s["effects"]["multiplierBadge"]["shown"].get<bool>()) << "nothing is multiplied here";
  EXPECT_TRUE(d.TapObject("UndoButton"));
  d.Seconds(1);
  EXPECT_TRUE(d.State()["advert"]["showing"].is_null() || !d.State()["advert"]["showing"].get<bool>());
  // A 2048 clears its column but raises no badge and leaves the stored multiplier alone.
  ASSERT_TRUE(d.SetBoard({",10", "", "", ""}, {",-1", "", "", ""}, ",10,1", ",-1,-1"));
  ASSERT_TRUE(d.Drag(0));
  d.Settle();
  s = d.State();
  EXPECT_FALSE(s["effects"]["multiplierBadge"]["shown"].get<bool>());
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Multiplier", 0), 3);
}

// The deal range grows with the highest card made; a new game or challenge
// starts from the bottom again, its first cards included.
TEST_F(ChallengeGame, ANewGameDealsItsFirstCardsFromItsOwnRange) {
  Driver& d = Launch();
  const Challenge& c = Shape(Score(kOutOfReach, 200));
  for (int run = 0; run < 8; ++run) {
    GameManager::highestValue = 11;  // the last game made a 2048
    ASSERT_TRUE(run % 2 ? d.Start() : d.StartChallenge(c.UID));
    const json s = d.State();
    for (auto& card : s["decks"][0]["cards"]) EXPECT_LE(card["value"].get<int>(), 4) << "run " << run;
  }
}

}  // namespace
