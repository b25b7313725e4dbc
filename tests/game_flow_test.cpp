// A game as the next launch sees it: saving and loading, undo, game over and
// the second chance, the app root across scene loads.
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/global.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "board/undo_button.hpp"
#include "board/save_game_system.hpp"
#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "feedback/sound_system.hpp"
#include "platform/files/files.hpp"
#include "platform/services/publisher.hpp"
#include "platform/store/player_prefs.hpp"
#include "progression/discard_button.hpp"
#include "progression/level_system.hpp"
#include "progression/radial_timer.hpp"
#include "scenes/scenes.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

// Faces in the order the cards were given to SetBoard: a card value v shows as 2 to the power v,
// so ",4,3,2" reads back as {16, 8, 4}. An empty column still gives an empty list, which keeps
// indices equal to column numbers.
std::vector<std::vector<int>> Columns(const json& state) {
  std::vector<std::vector<int>> out;
  for (auto& col : state["columns"]) {
    std::vector<int> faces;
    for (auto& c : col["cards"]) faces.push_back(c["face"]);
    out.push_back(faces);
  }
  return out;
}

// Index 0 is the front card, the one the next drag takes: after ",4,2" loses its first card the
// list starts with 4.
std::vector<int> DeckFaces(const json& state) {
  std::vector<int> out;
  for (auto& c : state["decks"][0]["cards"]) out.push_back(c["face"]);
  return out;
}

class GameFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetClassState();
  }
  void TearDown() override {
    driver_.reset();
  }
  // A launch of the app on the same data folder; the previous one quits first.
  Driver& Launch(std::uint64_t seed = 7) {
    // The old driver must be gone before the new one is built: plain assignment would construct
    // the second while the first still held its game unsaved. References to the earlier Driver are
    // dead after this.
    driver_.reset();
    driver_ = std::make_unique<Driver>(dir_, seed);
    EXPECT_TRUE(driver_->Start());
    return *driver_;
  }
  GameManager& gm() { return *driver_->game(); }
  // Undo charges as a reward would give them: the button shows the count too.
  void GiveUndos(int n) {
    gm().undoAvailable = n;
    if (gm().UndoButton) gm().UndoButton->UpdateUI(n);
  }
  testsupport::QuietLog quiet_;
  testsupport::TempDir temp_{"cascade-flow"};
  const std::string& dir_ = temp_.path();
  std::unique_ptr<Driver> driver_;
};

}  // namespace

TEST_F(GameFlowTest, ClosingAndReopeningRestoresTheGameCardForCard) {
  Driver& d = Launch();
  ASSERT_TRUE(d.SetBoard({",6,5,3", ",2", "", ",9"}, {",-1,2,-1", ",1", "", ",3"}, ",3,2", ",-1,0"));
  GiveUndos(2);
  ASSERT_TRUE(d.Drag(2));
  ASSERT_TRUE(d.Settle());
  ASSERT_TRUE(d.Drag(-1));  // discard the next one
  ASSERT_TRUE(d.Settle());
  gm().lvlSys->XPCount = 37;
  gm().lvlSys->SetCurrentLevel(3);
  gm().lvlSys->SetPowerupPoints({1, 2, 3, 4, 5});
  gm().ChangeScore(100);
  json before = d.State();

  Driver& again = Launch();
  json after = again.State();
  EXPECT_EQ(Columns(after), Columns(before));
  EXPECT_EQ(DeckFaces(after), DeckFaces(before));
  for (int c = 0; c < 4; ++c)
    for (std::size_t i = 0; i < before["columns"][c]["cards"].size(); ++i)
      EXPECT_EQ(after["columns"][c]["cards"][i]["type"], before["columns"][c]["cards"][i]["type"]);
  EXPECT_EQ(after["decks"][0]["cards"][1]["type"], before["decks"][0]["cards"][1]["type"]);
  EXPECT_EQ(after["score"], 100);
  EXPECT_EQ(after["discard"], 1);
  EXPECT_EQ(after["undoAvailable"], 2);
  EXPECT_EQ(gm().lvlSys->CurrentLevel, 3);
  EXPECT_EQ(gm().lvlSys->XPCount, 37);
  EXPECT_EQ(gm().lvlSys->GetPowerupPoints(), (std::array<int, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(after["columns"][0]["ColumnSize"], 3);
}

TEST_F(GameFlowTest, ABrokenOrOldSaveStartsANewGameAtLevelOne) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> spoil;
  };
  std::vector<Case> cases = {
      {"garbage", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "not a save at all"; }},
      {"truncated",
       [](const std::string& p) {
         // The whole file is read before the stream is opened, because opening it for writing
         // empties it.
         auto bytes = eng::files::ReadAll(p).value();
         std::ofstream(p, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
       }},
      {"older version",
       [](const std::string& p) {
         // A well-formed save apart from its version. Were it loaded, level 9 and score 500 would
         // show up in the checks below.
         MainSave s = MainSave::GetEmptySave();
         s.CurrentLevel = 9;
         s.score = 500;
         s.Version = 0;
         eng::files::AtomicWrite(p, SaveGameSystem::Encode(s));
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Driver& d = Launch();
    ASSERT_TRUE(d.SetBoard({",6,5", "", "", ""}, {",-1,-1", "", "", ""}, ",2,1", ",-1,-1"));
    gm().lvlSys->SetCurrentLevel(4);
    // The quit has to come before the file is spoiled, or its save would replace the damage. From
    // here d no longer refers to a live driver.
    driver_.reset();  // quits, saving
    c.spoil(SaveGameSystem::GetSavePath("MainSave"));
    Launch();
    json s = driver_->State();
    EXPECT_EQ(gm().lvlSys->CurrentLevel, 1);
    EXPECT_EQ(s["score"], 0);
    EXPECT_TRUE(Columns(s)[0].empty());
    EXPECT_EQ(DeckFaces(s).size(), 2u);
  }
}

TEST_F(GameFlowTest, TwoUndosReturnBeforeTheFirstMoveAndAThirdFindsNothing) {
  Driver& d = Launch();
  ASSERT_TRUE(d.SetBoard({",5", "", "", ""}, {",-1", "", "", ""}, ",1,2", ",-1,-1"));
  GiveUndos(2);
  json start = d.State();
  ASSERT_TRUE(d.Drag(1));
  ASSERT_TRUE(d.Settle());
  json afterFirst = d.State();
  ASSERT_TRUE(d.Drag(2));
  ASSERT_TRUE(d.Settle());

  // Each undo takes back one move and one charge: the first returns the 4 from column 2, the
  // second the 2 from column 1.
  ASSERT_TRUE(gm().Undo());
  d.Settle();
  EXPECT_EQ(Columns(d.State()), Columns(afterFirst));
  ASSERT_TRUE(gm().Undo());
  d.Settle();
  json back = d.State();
  EXPECT_EQ(Columns(back), Columns(start));
  EXPECT_EQ(DeckFaces(back), DeckFaces(start));
  EXPECT_EQ(back["undoAvailable"], 0);

  // With a charge in hand, the refusal can only come from the empty history, and the charge must
  // survive it.
  gm().AddUndo();  // the control grants a charge
  eng::LogCapture logs;
  EXPECT_FALSE(gm().Undo());
  EXPECT_TRUE(logs.Contains("Undo cannot find prevous moves"));
  EXPECT_EQ(gm().undoAvailable, 1);
}

TEST_F(GameFlowTest, UndoAfterADiscardReturnsTheCardAndTheSlot) {
  Driver& d = Launch();
  ASSERT_TRUE(d.SetBoard({"", "", "", ""}, {"", "", "", ""}, ",4,2", ",-1,-1"));
  GiveUndos(1);
  ASSERT_TRUE(d.Drag(-1));
  ASSERT_TRUE(d.Settle());
  EXPECT_EQ(d.State()["discard"], 1);
  ASSERT_TRUE(gm().Undo());
  d.Settle();
  json s = d.State();
  EXPECT_EQ(s["discard"], 0);
  EXPECT_EQ(DeckFaces(s), (std::vector<int>{16, 4}));
}

TEST_F(GameFlowTest, UndoWaitsForAMergeChainToEnd) {
  Driver& d = Launch();
  ASSERT_TRUE(d.SetBoard({",4,3,2", "", "", ""}, {",-1,-1,-1", "", "", ""}, ",2,1", ",-1,-1"));
  GiveUndos(1);
  // The placed 4 sets off a chain: 4 + 4 = 8, 8 + 8 = 16, 16 + 16 = 32. Not settling here keeps it
  // running, so the undo is asked for in the middle; the refusal must leave the charge.
  ASSERT_TRUE(d.Drag(0));
  ASSERT_TRUE(gm().IsAnimationInProgress());
  EXPECT_FALSE(gm().Undo());
  EXPECT_EQ(gm().undoAvailable, 1);
  ASSERT_TRUE(d.Settle());
  EXPECT_FALSE(gm().GetLockCards()[0]);
  EXPECT_TRUE(gm().Undo());
  d.Settle();
  // One undo covers the whole move, so all three merges are reversed, not just the last.
  EXPECT_EQ(Columns(d.State())[0], (std::vector<int>{16, 8, 4}));
}

TEST_F(GameFlowTest, GameOverTestCases) {
  // Four full columns ending in 2, 4, 8 and 16 (each ten cards).
  auto full = [](int top) {
    // Nine cards alternate 512 and 1024, so no neighbours are equal and nothing merges; top is the
    // tenth and the only one a dropped card can meet.
    std::string s;
    for (int i = 0; i < 9; ++i) s += "," + std::to_string(i % 2 ? 10 : 9);
    return s + "," + std::to_string(top);
  };
  auto types = [] {
    std::string s;
    for (int i = 0; i < 10; ++i) s += ",-1";
    return s;
  };
  struct Case {
    const char* name;
    std::string deck, deckTypes;
    bool over;
  };
  // The tops are 2, 4, 8 and 16. A front 3 is an 8 and fits the third column; a front 6 is a 64
  // and fits none unless its type is 1, the Wild card.
  Case cases[] = {
      {"front card matches a column", ",3,5", ",-1,-1", false},
      {"front card is Wild", ",6,5", ",1,-1", false},
      {"no column matches", ",6,5", ",-1,-1", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Driver& d = Launch();
    ASSERT_TRUE(d.SetBoard({full(1), full(2), full(3), full(4)}, {types(), types(), types(), types()}, c.deck,
                           c.deckTypes));
    // SetBoard can already have marked a dead end, so both flags are cleared to make CheckGameOver
    // reach the verdict itself.
    gm().endGame = false;
    gm().IsDeadEnd = false;
    EXPECT_EQ(gm().CheckGameOver(), c.over);
    EXPECT_EQ(gm().IsDeadEnd, c.over);
  }
  // A deck whose front card is gone counts as a dead end.
  gm().endGame = gm().IsDeadEnd = false;
  gm().GetDecks()[0]->cards.resize(1);
  EXPECT_TRUE(gm().CheckGameOver());
}

TEST_F(GameFlowTest, SecondChanceTakesThreeCardsFromEveryColumnOneByOne) {
  Driver& d = Launch();
  std::string col = ",9,10,9,10,9,10,9,10,9,10", t = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
  ASSERT_TRUE(d.SetBoard({col, col, col, col}, {t, t, t, t}, ",6,5", ",-1,-1"));
  ASSERT_TRUE(gm().IsDeadEnd);
  gm().UseSecondChanceToken();
  EXPECT_FALSE(gm().IsDeadEnd);
  EXPECT_TRUE(gm().endGame);  // until the cards are gone
  for (int c = 0; c < 4; ++c) EXPECT_EQ(gm().GetColumnSize()[c], 7);
  d.Frames(3);
  int flying = 0;
  // The 28 cards that stay are 4 columns of 7. Three frames in, a count above that shows that some
  // of the 12 removed cards are still in place.
  for (auto* go : d.engine().FindGameObjectsWithTag("Card")) flying += go->GetComponent<Card>()->column >= 0;
  EXPECT_GT(flying, 28);  // not all at once
  ASSERT_TRUE(d.Settle());
  json s = d.State();
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Columns(s)[c].size(), 7u);
  EXPECT_FALSE(gm().endGame);
  // Play goes on, and the offer comes again at the next dead end.
  ASSERT_TRUE(d.Drag(0));
  ASSERT_TRUE(d.Settle());
  EXPECT_EQ(Columns(d.State())[0].size(), 8u);
}

TEST_F(GameFlowTest, EndingAGameReportsItResetsTheSaveAndTheNextLaunchStartsAfresh) {
  auto publisher = std::make_unique<eng::LocalPublisher>();
  // PublisherSdk takes ownership, so a plain pointer is kept to read the events. It is good only
  // until Set(nullptr) at the end.
  auto* events = publisher.get();
  eng::PublisherSdk::Set(std::move(publisher));
  Driver& d = Launch();
  std::string col = ",9,10,9,10,9,10,9,10,9,10", t = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
  ASSERT_TRUE(d.SetBoard({col, col, col, col}, {t, t, t, t}, ",6,5", ",-1,-1"));
  GiveUndos(2);
  // An undo must exist first, or the checks that EndGame clears the history would pass without it
  // doing anything.
  gm().undoMoves.Push(gm().Snapshot());
  gm().ChangeScore(1234);
  gm().lvlSys->SetCurrentLevel(5);
  int sessions = Global::GetGameSession();
  gm().EndGame();
  EXPECT_EQ(Global::GetGameSession(), sessions + 1);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("GameSession"), sessions + 1);
  EXPECT_NE(std::find(events->events().begin(), events->events().end(), "gameFinished:score=1234"),
            events->events().end());
  EXPECT_FALSE(gm().undoMoves.firstUndoMove().has_value());
  EXPECT_FALSE(SaveGameSystem::DoesSaveGameExist("FirstUndo"));
  d.Seconds(20);  // the cards flip away and the lose menu shows

  // The board, score and XP start afresh while the level stays at 5, although no button of the
  // lose menu was pressed: the reset cannot depend on the menu.
  Launch();  // without touching the lose menu
  json s = driver_->State();
  EXPECT_EQ(s["score"], 0);
  for (auto& col2 : Columns(s)) EXPECT_TRUE(col2.empty());
  EXPECT_EQ(gm().lvlSys->CurrentLevel, 5);
  EXPECT_EQ(gm().lvlSys->XPCount, 0);
  EXPECT_FALSE(gm().undoMoves.firstUndoMove().has_value());
  eng::PublisherSdk::Set(nullptr);
}

TEST_F(GameFlowTest, OneAppRootAcrossSceneLoads) {
  Driver& d = Launch();
  Global* root = Global::instance.get();
  ASSERT_NE(root, nullptr);
  d.engine().LoadScene(kGameScene);
  d.Frames(2);
  d.engine().LoadScene(kMainMenuScene);
  d.Frames(2);
  EXPECT_EQ(Global::instance.get(), root);
  EXPECT_EQ(d.engine().FindObjectsOfType<Global>(true).size(), 1u);
  ASSERT_TRUE(Global::instance->sound);
  // The sound component sits on the root's own object, so it lasts through scene loads as long as
  // the root does.
  EXPECT_EQ(Global::instance->sound->gameObject(), root->gameObject());
}

TEST_F(GameFlowTest, DiscardPileCoolsDownForASecondAfterEachDiscard) {
  Driver& d = Launch();
  ASSERT_TRUE(d.SetBoard({"", "", "", ""}, {"", "", "", ""}, ",4,2", ",-1,-1"));
  ASSERT_TRUE(d.Drag(-1));
  // Drag still reports success, because the gesture is carried out; the refusal shows only in the
  // discard count and the deck.
  ASSERT_TRUE(d.Drag(-1));  // well within the second
  d.Settle();
  EXPECT_EQ(d.State()["discard"], 1);
  EXPECT_EQ(DeckFaces(d.State()).front(), 4);  // the refused card went back
  d.Seconds(1);
  ASSERT_TRUE(d.Drag(-1));
  d.Settle();
  EXPECT_EQ(d.State()["discard"], 2);
}

TEST_F(GameFlowTest, CountdownRingCompletesOnceAndResumesWhereItStopped) {
  Driver& d = Launch();
  auto* go = d.engine().CreateObject("Ring");
  // Inactive while it is set up, so the length and the subscriber are in place before the ring
  // starts to run.
  go->SetActive(false);
  auto& ring = go->AddComponent<RadialTimer>();
  ring.timer = 1;
  int completed = 0;
  ring.onTimerComplete.Subscribe([&] { ++completed; });
  go->SetActive(true);
  d.Seconds(0.5f);
  ring.DeactivateTimer();
  d.Seconds(2);
  EXPECT_EQ(completed, 0);
  ring.ReactivateTimer();
  d.Seconds(0.4f);
  EXPECT_EQ(completed, 0);
  // Running time is 0.5 + 0.4 = 0.9 s before this step and 1.1 s after, so the one-second ring
  // completes here. The 2 s spent deactivated do not count.
  d.Seconds(0.2f);
  EXPECT_EQ(completed, 1);
  d.Seconds(2);
  EXPECT_EQ(completed, 1);
}
