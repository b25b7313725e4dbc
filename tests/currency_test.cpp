// The diamond balance and its counters, played through the driver: a Diamond
// card's payout, the diamonds that carry it to the counters, what the next
// launch keeps, and an undo that must not let a Diamond card pay twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/global.hpp"
#include "board/board_rules.hpp"
#include "board/game_manager.hpp"
#include "board/save_game_system.hpp"
#include "board/undo_button.hpp"
#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "platform/core/engine.hpp"
#include "platform/files/files.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/store/preference_store.hpp"
#include "progression/currency_manager.hpp"
#include "progression/diamond.hpp"
#include "progression/level_system.hpp"
#include "test_support.hpp"

using cascade::CurrencyManager;
using cascade::Driver;
using nlohmann::json;

namespace {

constexpr const char* kCredits = "twenty48Credits";

class CurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cascade::ResetClassState();
    d = std::make_unique<Driver>(dir.path(), 7);
  }

  // A game at rest with no level-up or introduction popups in the way.
  void Play(int balance = -1) {
    if (balance >= 0) eng::PlayerPrefs::SetInt(kCredits, balance);
    for (const char* key : {"UndoIntroduced", "WildIntroduced", "BombIntroduced"}) eng::PlayerPrefs::SetInt(key, 1);
    ASSERT_TRUE(d->Start());
    d->game()->lvlSys->Levels[0].XP = 1e9;
  }
  void Relaunch() {
    ASSERT_TRUE(d->Relaunch(7));
    d->game()->lvlSys->Levels[0].XP = 1e9;
  }
  // One line of the driver's language.
  void Run(const std::string& line) {
    std::ostringstream out;
    ASSERT_TRUE(d->Exec(line, out)) << line;
  }
  void GiveUndos(int n) {
    d->game()->undoAvailable = n;
    d->game()->UndoButton->UpdateUI(n);
  }
  CurrencyManager& manager() { return *cascade::Global::Currency(); }
  json Currency() { return d->State()["currency"]; }
  std::string Counter() { return Currency()["gameCounter"]["text"]; }
  json Column(int c) { return d->State()["columns"][c]["cards"]; }
  std::vector<float> Delays() {
    std::vector<float> out;
    for (auto* diamond : d->engine().FindObjectsOfType<cascade::Diamond>()) out.push_back(diamond->m_delay);
    std::sort(out.begin(), out.end());
    return out;
  }

  cascade::testsupport::QuietLog quiet;
  cascade::testsupport::TempDir dir{"cascade-currency"};
  std::unique_ptr<Driver> d;
};

bool Logged(const json& state, const std::string& line) {
  for (auto& l : state["log"])
    if (l.get<std::string>() == line) return true;
  return false;
}

// An 8 on a Diamond 8 in column 0, and an 8 to drop on it.
constexpr const char* kDiamondBoard = "board ,3 - - - ,3,1 ,4 - - - ,-1,-1";

TEST_F(CurrencyTest, ADiamondMergeStoresAtOnceAndFiveDiamondsCarryItToTheCounters) {
  Play(40);
  EXPECT_EQ(Counter(), "40");
  Run(kDiamondBoard);
  d->State();
  Run("drag 0");
  d->Frames(1);
  json s = d->State();
  EXPECT_TRUE(Logged(s, "info: Adding diamonds 25"));
  EXPECT_EQ(s["currency"]["balance"], 65);
  EXPECT_TRUE(s["currency"]["collecting"]);
  std::vector<float> delays = Delays();
  ASSERT_EQ(delays.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(delays[k], 0.2f + 0.1f * k, 1e-4f);

  // Each arrival takes one diamond out of the air and adds its 5.
  std::vector<std::string> shown{"40"};
  int flying = 5;
  float arrived = 0;
  for (int f = 0; f < 240; ++f) {
    d->Frames(1);
    json c = Currency();
    int now = c["inFlight"];
    if (now != flying) {
      EXPECT_EQ(now, flying - 1) << "one diamond per frame at most";
      flying = now;
      shown.push_back(c["gameCounter"]["text"]);
      arrived = d->engine().time().time;
    }
    if (flying == 0) break;
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"40", "45", "50", "55", "60", "65"}));
  // The template is tuned to land the last one well inside the 2 s the icon collects for.
  float payout = s["time"];
  EXPECT_LT(arrived - payout, 1.5f);

  d->Seconds(2.02f - (d->engine().time().time - payout));
  s = d->State();
  EXPECT_TRUE(Logged(s, "info: Currency UI Updated"));
  EXPECT_FALSE(s["currency"]["collecting"]);
  EXPECT_EQ(s["currency"]["gameCounter"]["text"], "65");
  EXPECT_TRUE(s["currency"]["gameCounter"]["visible"]) << "diamonds earn and buy: the balance is in view";
}

TEST_F(CurrencyTest, ShareRoundingAndNoDiamondsStillEndOnTheTrueBalance) {
  struct Case {
    int amount;
    float division;
    std::size_t flying;
    std::string beforeStop;
  };
  for (const Case& c : {Case{7, 5, 5, "45"}, Case{25, 0, 0, "40"}}) {
    SCOPED_TRACE(c.amount);
    Play(40);
    manager().m_diamondsOnDiamondCard = c.amount;
    manager().m_diamondChunkDivision = c.division;
    Run(kDiamondBoard);
    Run("drag 0");
    d->Frames(1);
    EXPECT_EQ(Delays().size(), c.flying);
    EXPECT_EQ(Currency()["balance"], 40 + c.amount);
    d->Seconds(1.95f);
    EXPECT_EQ(Currency()["inFlight"], 0);
    EXPECT_EQ(Counter(), c.beforeStop);
    d->Seconds(0.1f);
    json s = d->State();
    EXPECT_TRUE(Logged(s, "info: Currency UI Updated"));
    EXPECT_EQ(s["currency"]["gameCounter"]["text"], std::to_string(40 + c.amount));
  }
}

TEST_F(CurrencyTest, ADiamondLandingLateNeverShowsLessThanTheBalance) {
  Play(40);
  Run(kDiamondBoard);
  Run("drag 0");
  d->Frames(1);
  // The count ends before its diamonds are in: the counter shows the balance,
  // and one landing after that leaves it there.
  manager().StopAnimation();
  EXPECT_EQ(Counter(), "65");
  manager().UpdateCurrencyUIChunk(5);
  EXPECT_EQ(Counter(), "65");
  d->Seconds(3);
  EXPECT_EQ(Counter(), "65");
}

TEST_F(CurrencyTest, TheCountersShowTheShortFormAndTheBalanceOutlivesTheApp) {
  Play(12345);
  EXPECT_EQ(Counter(), "12.35K");
  Run(kDiamondBoard);
  Run("drag 0");
  d->Seconds(2.1f);
  Relaunch();
  EXPECT_EQ(Currency()["balance"], 12370);
  EXPECT_EQ(Counter(), "12.37K");
  // The menu keeps its own counter, in view like the game's.
  ASSERT_TRUE(d->Menu());
  json menu = Currency()["menuCounter"];
  EXPECT_EQ(menu["text"], "12.37K");
  EXPECT_TRUE(menu["visible"]);
}

// The fault: an undo brings back the Diamond card as it was before its move.
// It has paid; it comes back as a Normal card, whichever of the two it was,
// one or two moves back, and after a relaunch in between.
TEST_F(CurrencyTest, AnUndoneDiamondMergeKeepsItsPayoutAndTheCardPaysNoMore) {
  struct Case {
    const char* name;
    const char* board;
    bool twoMovesBack;
    bool relaunch;
  };
  const Case cases[] = {
      {"board card", kDiamondBoard, false, false},
      {"dropped card", "board ,3 - - - ,3,1 - - - - ,4,-1", false, false},
      {"two moves back", "board ,3 - - - ,1,3 ,4 - - - ,-1,-1", true, false},
      {"after a relaunch", kDiamondBoard, false, true},
      {"two back across a relaunch", "board ,3 - - - ,1,3 ,4 - - - ,-1,-1", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play(0);
    Run(c.board);
    if (c.twoMovesBack) {
      Run("drag 3");  // a 2 into an empty column first
      ASSERT_TRUE(d->Settle());
    }
    Run("drag 0");
    ASSERT_TRUE(d->Settle());
    EXPECT_EQ(Currency()["balance"], 25);
    if (c.relaunch) Relaunch();
    GiveUndos(2);
    Run("tap UndoButton");
    if (c.twoMovesBack) Run("tap UndoButton");
    ASSERT_TRUE(d->Settle());
    json s = d->State();
    ASSERT_EQ(s["columns"][0]["cards"].size(), 1u);
    EXPECT_EQ(s["columns"][0]["cards"][0]["value"], 3);
    EXPECT_EQ(s["decks"][0]["cards"][0]["type"], "Normal");
    EXPECT_EQ(s["currency"]["balance"], 25) << "the undo leaves the balance as it is";
    if (c.twoMovesBack) {
      Run("drag 3");
      ASSERT_TRUE(d->Settle());
    }
    Run("drag 0");
    ASSERT_TRUE(d->Settle());
    EXPECT_EQ(Currency()["balance"], 25) << "the card has paid already";
    EXPECT_EQ(Column(0).size(), 1u);
  }
}

// What a launch after a kill would load: the stored balance and the Diamond
// cards of the saved game, read from disk beside the running game.
struct OnDisk {
  int balance = 0;
  int diamonds = 0;
};

OnDisk ReadDisk(const std::string& dir) {
  OnDisk out;
  eng::PreferenceStore store;
  store.Open(eng::files::Join(dir, eng::PreferenceStore::FileName()));
  out.balance = store.GetInt(kCredits);
  if (auto save = cascade::SaveGameSystem::LoadGame("MainSave")) {
    cascade::BoardState board = cascade::ReadBoard(*save);
    for (auto& cards : board.columns)
      out.diamonds += static_cast<int>(std::count_if(cards.begin(), cards.end(), [](const cascade::CardFace& f) {
        return f.type == cascade::CardType::Diamond;
      }));
    for (auto& deck : board.decks)
      for (auto& f : deck) out.diamonds += f.type == cascade::CardType::Diamond;
  }
  return out;
}

// The fault: the balance landed at the frame's end while the board that
// still held the card waited for the next pause, so a kill in between paid
// the card again after the relaunch. At every frame the disk holds the card
// or its payout, never both; at rest it holds the payout.
TEST_F(CurrencyTest, AKillAtAnyFrameOfAPayoutFindsTheCardOrItsPayoutNeverBoth) {
  for (bool pauseMidChain : {false, true}) {
    SCOPED_TRACE(pauseMidChain ? "going to the background mid-chain" : "playing on");
    Play(40);
    Run(kDiamondBoard);
    d->Pause(true);  // the board with its Diamond card on disk
    d->Pause(false);
    ASSERT_EQ(ReadDisk(dir.path()).diamonds, 1);
    Run("drag 0");
    for (int f = 0; f < 240; ++f) {
      if (pauseMidChain && f == 2) {
        d->Pause(true);
        d->Pause(false);
      }
      OnDisk disk = ReadDisk(dir.path());
      EXPECT_TRUE((disk.balance == 40 && disk.diamonds == 1) || (disk.balance == 65 && disk.diamonds == 0))
          << "frame " << f << ": balance " << disk.balance << ", Diamond cards " << disk.diamonds;
      d->Frames(1);
    }
    OnDisk rest = ReadDisk(dir.path());
    EXPECT_EQ(rest.balance, 65);
    EXPECT_EQ(rest.diamonds, 0);
    Relaunch();
    EXPECT_EQ(Currency()["balance"], 65);
    EXPECT_TRUE(Column(0).empty() || Column(0)[0]["type"] == "Normal") << Column(0).dump();
  }
}

// A Diamond card that is still to pay comes back as a Diamond: only a payout spends it.
TEST_F(CurrencyTest, AnUndoKeepsADiamondThatHasNotPaid) {
  Play(0);
  Run("board ,3 - - - ,1,2 ,4 - - - ,-1,-1");
  Run("drag 0");  // a 2 onto the Diamond 8: it attaches
  ASSERT_TRUE(d->Settle());
  Relaunch();
  GiveUndos(1);
  Run("tap UndoButton");
  ASSERT_TRUE(d->Settle());
  EXPECT_EQ(Column(0)[0]["type"], "Diamond");
}

}  // namespace
