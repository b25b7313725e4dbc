// Faults found in play, each driven through the real game headless and
// checked by what the player or the next launch sees.
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board_rules.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "board/save_game_system.hpp"
#include "board/undo_button.hpp"
#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "platform/core/engine.hpp"
#include "platform/files/files.hpp"
#include "platform/services/publisher.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/graphic.hpp"
#include "progression/level_panel.hpp"
#include "progression/level_system.hpp"
#include "popups/popup_manager.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

std::vector<int> Values(const json& col) {
  std::vector<int> v;
  for (auto& c : col["cards"]) v.push_back(c["value"].get<int>());
  return v;
}

class FaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetClassState(); }
  void TearDown() override { driver_.reset(); }

  // A launch of the app on this test's data folder; the previous one quits (saving) first.
  Driver& Launch(std::uint64_t seed = 7) {
    driver_.reset();
    driver_ = std::make_unique<Driver>(dir_, seed);
    // Introductions and level-ups would stop the board; these tests are not about them.
    for (const char* key : {"UndoIntroduced", "WildIntroduced", "BombIntroduced"}) eng::PlayerPrefs::SetInt(key, 1);
    EXPECT_TRUE(driver_->Start());
    if (gm().lvlSys)
      for (auto& row : gm().lvlSys->Levels) row.XP = 1e9;
    return *driver_;
  }
  Driver& d() { return *driver_; }
  GameManager& gm() { return *driver_->game(); }

  // Every card object whose column is c, flipping ones included.
  std::vector<Card*> ColumnObjects(int c) {
    std::vector<Card*> out;
    for (auto* go : d().engine().FindGameObjectsWithTag("Card"))
      if (auto* k = go->GetComponent<Card>(); k && k->column == c) out.push_back(k);
    return out;
  }

  // The saved game as the last quit left it, changed, written back.
  void Spoil(const std::string& name, const std::function<void(MainSave&)>& change) {
    std::optional<MainSave> s = SaveGameSystem::LoadGame(name);
    ASSERT_TRUE(s.has_value()) << name;
    change(*s);
    ASSERT_TRUE(SaveGameSystem::SaveGame(*s, name));
  }

  testsupport::QuietLog quiet_;
  testsupport::TempDir temp_{"cascade-faults"};
  // The data folder launches use; a case of a table may take a folder of its own.
  std::string dir_ = temp_.path();
  std::unique_ptr<Driver> driver_;
};

}  // namespace

// ---------------------------------------------------------------- a 2048 waiting for its celebration

TEST_F(FaultsTest, AColumnWhose2048WaitsForItsCelebrationTakesNoDrop) {
  Launch();
  d().SetDeals({3, 4, 5, 6}, {});
  ASSERT_TRUE(d().SetBoard({",10", ",10", "", ""}, {",-1", ",-1", "", ""}, ",10,10", ",-1,-1"));
  ASSERT_TRUE(d().Drag(0));
  ASSERT_TRUE(d().Drag(1));
  auto* popups = d().engine().FindObjectOfType<PopupManager>(true);
  ASSERT_NE(popups, nullptr);
  auto has2048 = [&](int c) {
    for (Card* k : ColumnObjects(c))
      if (k->value == 11) return true;
    return false;
  };
  // Column 1's 2048 has left its column and waits behind column 0's celebration.
  for (int i = 0; i < 240 && !(has2048(1) && gm().slots[1]->IsColumnBase()); ++i) d().Frames(1);
  ASSERT_TRUE(has2048(0) && has2048(1));
  ASSERT_EQ(popups->PendingVisualization.size(), 2u);
  EXPECT_TRUE(gm().GetLockCards()[1]) << "busy from the moment its 2048 leaves it";

  Card* front = gm().GetDecks()[0]->cards.front().get();
  ASSERT_EQ(front->value, 3);
  ASSERT_FALSE(gm().BlockInput) << "the board must be taking touches";
  ASSERT_TRUE(d().Drag(1));
  ASSERT_EQ(popups->PendingVisualization.size(), 2u) << "the drop must land while the celebration still waits";
  EXPECT_EQ(gm().GetDecks()[0]->cards.front().get(), front) << "the refused card goes back to its deck";
  EXPECT_FALSE(front->activated);

  // Both clears run whole: nothing is left in either column, drawn or counted.
  ASSERT_TRUE(d().Settle());
  json s = d().State();
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    EXPECT_TRUE(s["columns"][c]["cards"].empty());
    EXPECT_EQ(s["columns"][c]["ColumnSize"], 0);
    EXPECT_FALSE(s["columns"][c]["lockCards"].get<bool>());
    EXPECT_TRUE(ColumnObjects(c).empty());
  }
  // The card that was refused is played there now, and is the column's only card.
  if (d().PopupOnScreen()) d().ClosePopup();  // a theme the score unlocked
  ASSERT_TRUE(d().Drag(1));
  ASSERT_TRUE(d().Settle());
  s = d().State();
  EXPECT_EQ(Values(s["columns"][1]), std::vector<int>{3});
  EXPECT_EQ(s["columns"][1]["ColumnSize"], 1);
  EXPECT_EQ(ColumnObjects(1).size(), 1u);
}

// ---------------------------------------------------------------- leaving the game scene

TEST_F(FaultsTest, LeavingTheGameReportsTheTrueLevelAndExperienceWhateverGoesFirst) {
  struct Case {
    const char* name;
    // Tears the game scene down; the level system and the controller are given.
    std::function<void(Driver&, eng::GameObject* levels, eng::GameObject* controller)> leave;
  } cases[] = {
      {"the scene unloads", [](Driver& d, auto*, auto*) { ASSERT_TRUE(d.Menu()); }},
      {"the level system goes first",
       [](Driver& d, eng::GameObject* levels, auto*) {
         d.engine().Destroy(levels);
         d.Frames(1);
         ASSERT_TRUE(d.Menu());
       }},
      {"the controller goes first",
       [](Driver& d, auto*, eng::GameObject* controller) {
         d.engine().Destroy(controller);
         d.Frames(1);
         ASSERT_TRUE(d.Menu());
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto publisher = std::make_unique<eng::LocalPublisher>();
    auto* events = publisher.get();
    eng::PublisherSdk::Set(std::move(publisher));
    Launch();
    gm().lvlSys->SetCurrentLevel(3);
    gm().lvlSys->XPCount = 123;
    c.leave(d(), gm().lvlSys->gameObject(), gm().gameObject());
    const auto& e = events->events();
    EXPECT_EQ(std::count(e.begin(), e.end(), "gameFinished:not completed score=123 level=3"), 1);
    eng::PublisherSdk::Set(nullptr);
  }
}

// ---------------------------------------------------------------- damaged saves

// Each record is well formed but holds numbers no game produces; loading it
// and playing on must neither wrap nor trip the sanitizer build.
TEST_F(FaultsTest, DamagedSavesLoadIntoPlayableRangesAndScoresSaturate) {
  struct Case {
    const char* name;
    std::function<void(MainSave&)> spoil;
    std::function<void(GameManager&, const json& loaded)> check;
  } cases[] = {
      {"a level at the top of int",
       [](MainSave& s) { s.CurrentLevel = INT_MAX; },
       [](GameManager& gm, const json& s) {
         EXPECT_EQ(s["level"], kMaxLevel);
         EXPECT_GT(s["nextLevelXP"].get<int>(), 0);
         EXPECT_EQ(gm.lvlSys->LevelPanel->NextLevel->text, std::to_string(kMaxLevel + 1));
       }},
      {"a huge multiplier",
       [](MainSave& s) { s.multiplier = INT_MAX; },
       [](GameManager&, const json& s) { EXPECT_EQ(s["multiplier"], kMaxMultiplier); }},
      {"the high-card count at the top of int",
       [](MainSave& s) { s.hCCounter = INT_MAX; },
       [](GameManager& gm, const json&) { EXPECT_EQ(gm.hCCounter, gm.dealing.highCardsTrigger); }},
      {"a score of the top of int",
       [](MainSave& s) { s.score = INT_MAX; },
       [](GameManager&, const json& s) { EXPECT_EQ(s["score"], INT_MAX) << "not wrapped to the bottom"; }},
      {"more undos than the game holds",
       [](MainSave& s) { s.UndoCount = INT_MAX; },
       [](GameManager& gm, const json& s) { EXPECT_EQ(s["undoAvailable"], gm.play.MaxUndo); }},
      {"a card past 2048",
       [](MainSave& s) { s.slots[1] = ",40"; },
       [](GameManager&, const json& s) {
         for (auto& col : s["columns"]) EXPECT_TRUE(col["cards"].empty()) << "an empty board and a fresh deal";
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_ = temp_ / c.name;  // no case inherits another's multiplier or level
    Launch();
    ASSERT_TRUE(d().SetBoard({",3", ",5", "", ""}, {",-1", ",-1", "", ""}, ",3,1", ",-1,-1"));
    // A lifetime total near the top, so that the moves below must saturate it.
    gm().totalScore = INT_MAX - 1;
    driver_.reset();
    Spoil("MainSave", c.spoil);

    Launch();
    json loaded = d().State();
    c.check(gm(), loaded);
    d().SetDeals({1, 2, 2, 3, 4, 1}, {});
    for (int move = 0; move < 4; ++move) {
      if (d().PopupOnScreen()) d().ClosePopup();
      ASSERT_TRUE(d().Drag(move % 4));
      ASSERT_TRUE(d().Settle());
    }
    json s = d().State();
    EXPECT_GE(s["score"].get<int>(), std::max(0, loaded["score"].get<int>()));
    EXPECT_GE(s["highScore"].get<int>(), s["score"].get<int>());
    EXPECT_GT(s["totalScore"].get<int>(), 0) << "the lifetime total stops at the top";
    EXPECT_GE(s["multiplier"].get<int>(), 1);
  }
}

// A saved game whose board or snapshots cannot be taken back says in the log
// what is wrong, and plays on: a fresh deal, or no undo.
TEST_F(FaultsTest, ABoardOrSnapshotThatCannotBeRebuiltLogsWhy) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    bool undo;  // the failure shows when an undo is asked for
    std::string logged;
  } cases[] = {
      {"a column piece that is not a card", [this] { Spoil("MainSave", [](MainSave& s) { s.slots[1] = ",x"; }); },
       false, "error: Error : MainSave: column 1 \",x\" with types"},
      {"no FirstUndo", [this] { std::remove((dir_ + "/FirstUndo.sav").c_str()); }, false,
       "error: Error : there is no FirstUndo save file; no undo snapshots  at GameManager.LoadSaveGame"},
      {"a damaged FirstUndo", [this] { eng::files::AtomicWrite(dir_ + "/FirstUndo.sav", "junk"); }, false,
       "error: Error : FirstUndo could not be read"},
      {"a snapshot column that is not a card",
       [this] { Spoil("FirstUndo", [](MainSave& s) { s.slots[0] = ",x"; }); }, true,
       "error: Error : the undo snapshot could not be rebuilt (column 0"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_ = temp_ / c.name;
    Launch();
    ASSERT_TRUE(d().SetBoard({",3", "", "", ""}, {",-1", "", "", ""}, ",2,1", ",-1,-1"));
    gm().undoAvailable = 2;
    gm().UndoButton->UpdateUI(2);
    ASSERT_TRUE(d().Drag(1));
    ASSERT_TRUE(d().Settle());
    ASSERT_TRUE(d().Drag(2));
    ASSERT_TRUE(d().Settle());
    driver_.reset();
    c.spoil();
    Launch();
    if (c.undo) {
      ASSERT_GT(gm().undoAvailable, 0);
      d().TapObject("UndoButton");
      d().Settle();
    }
    json s = d().State();
    bool found = false;
    for (auto& line : s["log"]) found = found || line.get<std::string>().starts_with(c.logged);
    EXPECT_TRUE(found) << s["log"].dump();
    EXPECT_FALSE(s["decks"][0]["cards"].empty()) << "play goes on";
  }
}

TEST_F(FaultsTest, ADamagedUndoSnapshotUndoesIntoPlayableNumbers) {
  Launch();
  ASSERT_TRUE(d().SetBoard({",3", "", "", ""}, {",-1", "", "", ""}, ",2,1", ",-1,-1"));
  ASSERT_TRUE(d().Drag(1));
  ASSERT_TRUE(d().Settle());
  gm().undoAvailable = 1;
  driver_.reset();
  Spoil("FirstUndo", [](MainSave& s) {
    s.score = INT_MAX;
    s.multiplier = INT_MAX;
    s.hCCounter = INT_MAX;
  });

  Launch();
  ASSERT_TRUE(gm().Undo());
  ASSERT_TRUE(d().Settle());
  json s = d().State();
  EXPECT_EQ(s["score"], INT_MAX);
  EXPECT_EQ(s["multiplier"], kMaxMultiplier);
  EXPECT_EQ(gm().hCCounter, gm().dealing.highCardsTrigger);
  d().SetDeals({2, 2, 3}, {});
  for (int move = 0; move < 3; ++move) {
    if (d().PopupOnScreen()) d().ClosePopup();
    ASSERT_TRUE(d().Drag(move == 1 ? 2 : 1));  // the third merges
    ASSERT_TRUE(d().Settle());
  }
  EXPECT_EQ(d().State()["score"], INT_MAX);
}

// ---------------------------------------------------------------- missing column strings

TEST_F(FaultsTest, ARecordWithoutAColumnsStringsLoadsAsAnEmptyBoardAndAFreshDeal) {
  struct Case {
    const char* name;
    std::function<void(MainSave&)> spoil;
  } cases[] = {
      {"no column string", [](MainSave& s) { s.slots[1].reset(); }},
      {"no column type string", [](MainSave& s) { s.SlotsCardTypes[2].reset(); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_ = temp_ / c.name;
    Launch();
    ASSERT_TRUE(d().SetBoard({",6,5", ",4", ",7,2", ",9"}, {",-1,-1", ",-1", ",-1,-1", ",-1"}, ",3,1", ",-1,-1"));
    gm().ChangeScore(40);
    gm().lvlSys->SetCurrentLevel(4);
    driver_.reset();
    Spoil("MainSave", c.spoil);

    Launch();
    json s = d().State();
    for (int col = 0; col < 4; ++col) {
      EXPECT_TRUE(s["columns"][col]["cards"].empty()) << "column " << col;
      EXPECT_EQ(s["columns"][col]["ColumnSize"], 0);
    }
    EXPECT_EQ(s["decks"][0]["cards"].size(), 2u);
    // The record's numbers still load.
    EXPECT_EQ(s["score"], 40);
    EXPECT_EQ(s["level"], 4);
  }
}

// ---------------------------------------------------------------- temporaries of a killed save

TEST_F(FaultsTest, TheNextStartRemovesTheTemporariesOfASaveThatWasKilled) {
  Launch();
  ASSERT_TRUE(d().SetBoard({",6,5", "", "", ""}, {",-1,-1", "", "", ""}, ",3,1", ",-1,-1"));
  driver_.reset();
  // A writer that is gone: a child that has already exited.
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child), alive = std::to_string(::getppid());
  const std::vector<std::string> stale = {".MainSave.sav.cascade-tmp" + dead + "-0",
                                          ".FirstUndo.sav.cascade-tmp" + dead + "-12"};
  // Another live process's write in progress, files that only look alike, and
  // another program's temporaries (an editor's, a sync tool's).
  const std::vector<std::string> kept = {".MainSave.sav.cascade-tmp" + alive + "-0", ".MainSave.sav.cascade-tmpnotes",
                                         "MainSave.sav.cascade-tmp" + dead + "-0", ".notes.txt.tmp" + dead + "-0",
                                         ".MainSave.sav.tmp" + dead + "-3"};
  for (auto& name : stale) temp_.Write(name, "half a save");
  for (auto& name : kept) temp_.Write(name, "not ours to remove");

  Launch();
  auto entries = temp_.Entries();
  for (auto& name : stale) EXPECT_EQ(std::count(entries.begin(), entries.end(), name), 0) << name;
  for (auto& name : kept) EXPECT_EQ(std::count(entries.begin(), entries.end(), name), 1) << name;
  EXPECT_EQ(Values(d().State()["columns"][0]), (std::vector<int>{6, 5})) << "the saved game itself is untouched";
}

// ---------------------------------------------------------------- the reset's order on disk

TEST_F(FaultsTest, EndingAGameRemovesTheUndoSnapshotsBeforeItWritesTheNextGame) {
  Launch();
  // A dead end, with the two moves before it still to undo.
  std::string col = ",9,10,9,10,9,10,9,10,9,10", t = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
  ASSERT_TRUE(d().SetBoard({col, col, col, col}, {t, t, t, t}, ",6,5", ",-1,-1"));
  ASSERT_TRUE(gm().IsDeadEnd);
  for (int i = 0; i < 2; ++i) gm().undoMoves.Push(gm().Snapshot());
  d().Pause(true);
  eng::files::Flush();  // the pause's save is on disk
  ASSERT_TRUE(SaveGameSystem::DoesSaveGameExist("FirstUndo"));
  ASSERT_TRUE(SaveGameSystem::DoesSaveGameExist("SecondUndo"));

  // What a kill at any point of the reset would leave is the order the folder
  // sees; ending the game is what resets it.
  int fd = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_GE(::inotify_add_watch(fd, temp_.path().c_str(), IN_DELETE | IN_MOVED_TO), 0);
  gm().EndGame();
  eng::files::Flush();
  std::vector<std::string> seen;
  alignas(inotify_event) char buf[8192];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    for (char* p = buf; p < buf + n;) {
      auto* ev = reinterpret_cast<inotify_event*>(p);
      if (std::string name = ev->len ? ev->name : ""; name.ends_with(".sav"))
        seen.push_back(std::string(ev->mask & IN_DELETE ? "delete " : "write ") + name);
      p += sizeof(inotify_event) + ev->len;
    }
  ::close(fd);
  EXPECT_EQ(seen, (std::vector<std::string>{"delete FirstUndo.sav", "delete SecondUndo.sav", "write MainSave.sav"}));

  // And the next launch starts the new game with nothing to undo into.
  Launch();
  json s = d().State();
  EXPECT_EQ(s["undoSnapshots"], 0);
  for (auto& col : s["columns"]) EXPECT_TRUE(col["cards"].empty());
}

// ---------------------------------------------------------------- a kill in the background

// The fault: the pause wrote MainSave at once but its preference writes waited
// in the frame's open batch, so a kill in the background lost the last moves'
// points from TotalScore. Read from disk right after the pause, with no frame
// since, both stores hold what the saved game does.
TEST_F(FaultsTest, APauseLeavesEverythingItStoredOnDiskBeforeItReturns) {
  using Format = eng::PreferenceStore::Format;
  for (Format format : {Format::Sqlite, Format::File}) {
    SCOPED_TRACE(eng::PreferenceStore::FileName(format));
    testsupport::TempDir folder{"cascade-pause"};
    dir_ = folder.path();
    eng::PreferenceStore::SetFormat(format);
    Launch();
    // The last move merges: its points are in no snapshot yet.
    ASSERT_TRUE(d().SetBoard({",2", "", "", ""}, {",-1", "", "", ""}, ",2,1", ",-1,-1"));
    ASSERT_TRUE(d().Drag(0));
    ASSERT_TRUE(d().Settle());
    d().Pause(true);
    ASSERT_GT(gm().totalScore, 0);
    eng::PreferenceStore disk;
    ASSERT_TRUE(disk.Open(eng::files::Join(dir_, eng::PreferenceStore::FileName(format)), format));
    EXPECT_EQ(disk.GetInt("TotalScore"), gm().totalScore);
    EXPECT_EQ(disk.GetInt("HighScore"), gm().highScore);
    std::optional<MainSave> save = SaveGameSystem::LoadGame("MainSave");
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->score, gm().GetScore());
    EXPECT_EQ(disk.GetInt("CurrentScore"), save->score);
    driver_.reset();
    eng::PreferenceStore::ClearFormat();
  }
}

// ---------------------------------------------------------------- a damaged string-list count

// The fault: a count of 2147483647 made every start loop for ever. A list
// reads the items the store holds, up to its count, and no further.
TEST_F(FaultsTest, AStringListCountBeyondItsItemsReadsTheItemsThatAreThere) {
  struct Case {
    int count;
    std::vector<std::string> expected;
  };
  const Case cases[] = {{INT_MAX, {"a1", "b2"}}, {1, {"a1"}}, {-5, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    driver_.reset();
    testsupport::TempDir folder{"cascade-lists"};
    dir_ = folder.path();
    driver_ = std::make_unique<Driver>(dir_, 7);
    for (const char* key : {"UnlockTheme", "CompletedChallenges"}) {
      eng::PlayerPrefs::SetInt(key, c.count);
      eng::PlayerPrefs::SetString(std::string(key) + "0", "a1");
      eng::PlayerPrefs::SetString(std::string(key) + "1", "b2");
    }
    ASSERT_TRUE(d().Menu());
    json s = d().State();
    EXPECT_EQ(s["challenges"]["completed"], json(c.expected));
    for (const auto& uid : c.expected)
      EXPECT_NE(std::find(s["unlockedThemes"].begin(), s["unlockedThemes"].end(), uid),
                s["unlockedThemes"].end())
          << s["unlockedThemes"].dump();
    ASSERT_TRUE(d().Start());
  }
}
