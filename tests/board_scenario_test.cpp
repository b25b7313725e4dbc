// Scenario tests of the board: the real game scene driven headless through
// cascade::Driver, checked by what the player sees on the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderers.hpp"
#include "platform/store/player_prefs.hpp"
#include "progression/discard_button.hpp"
#include "progression/multiplier.hpp"

namespace fs = std::filesystem;
using cascade::Card;
using cascade::CardType;
using cascade::Driver;
using cascade::GameManager;
using nlohmann::json;

namespace {

[[maybe_unused]] constexpr int kNormal = -1, kUndo = 0, kWild = 1, kRocky = 2, kBomby = 3;

// ",a,b,c" from exponents; the type string of the same length.
std::string Pieces(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += "," + std::to_string(x);
  return s;
}

std::vector<int> Values(const json& col) {
  std::vector<int> v;
  for (auto& c : col["cards"]) v.push_back(c["value"].get<int>());
  return v;
}

[[maybe_unused]] std::vector<std::string> Types(const json& col) {
  std::vector<std::string> v;
  for (auto& c : col["cards"]) v.push_back(c["type"].get<std::string>());
  return v;
}

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetConsole(false);
    std::string pattern = (fs::temp_directory_path() / "cascade_board_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The custom deal list is class-wide; no test inherits another's.
    GameManager::customSpawnCard = false;
    GameManager::customSpawnCount = 0;
    GameManager::customSpawnCards.clear();
    GameManager::customSpawnCardTypes.reset();
    d = std::make_unique<Driver>(dir_, 7);
  }
  void TearDown() override {
    d.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
    eng::Log::SetConsole(true);
  }

  void Start() { ASSERT_TRUE(d->Start()); }

  // Columns as exponent lists (base first) with types; the deck as front first.
  void Board(const std::vector<std::vector<int>>& cols, const std::vector<std::vector<int>>& colTypes,
             const std::vector<int>& deck, const std::vector<int>& deckTypes) {
    std::vector<std::string> c, t;
    for (std::size_t i = 0; i < 4; ++i) {
      c.push_back(i < cols.size() ? Pieces(cols[i]) : "");
      std::vector<int> ty = i < colTypes.size() ? colTypes[i] : std::vector<int>{};
      if (i < cols.size()) ty.resize(cols[i].size(), kNormal);
      t.push_back(Pieces(ty));
    }
    std::vector<int> dt = deckTypes;
    dt.resize(deck.size(), kNormal);
    ASSERT_TRUE(d->SetBoard(c, t, Pieces(deck), Pieces(dt)));
  }

  GameManager& gm() { return *d->game(); }
  cascade::Deck& deck() { return *gm().deckCardSlot[0]; }

  // Every card object still in column c (flipping ones included).
  std::vector<Card*> ColumnObjects(int c) {
    std::vector<Card*> out;
    for (auto* go : d->engine().FindGameObjectsWithTag("Card"))
      if (auto* k = go->GetComponent<Card>(); k && k->column == c) out.push_back(k);
    return out;
  }

  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (auto* m : d->engine().FindObjectsOfType<cascade::Multiplier>())
      if (m->score) out.push_back(m->score->text);
    return out;
  }

  std::unique_ptr<Driver> d;

 private:
  std::string dir_;
};

}  // namespace

// ---------------------------------------------------------------- merge chain

TEST_F(BoardTest, BoardChainThreeMergesScoreWithChainMultipliersAndFloatingLabels) {
  Start();
  Board({{4, 3, 2}}, {}, {2, 1}, {});
  json before = d->State();
  ASSERT_EQ(before["score"], 0);
  ASSERT_EQ(before["multiplier"], 1);

  ASSERT_TRUE(d->Drag(0));
  std::set<std::string> labels;
  bool lockedThroughout = true;
  int frames = 0;
  while (gm().AnimationInProgress && frames < 600) {
    lockedThroughout = lockedThroughout && gm().lockCards[0];
    for (auto& l : Labels()) labels.insert(l);
    d->Frames(1);
    ++frames;
  }
  EXPECT_GT(frames, 10) << "the chain should take visible time";
  EXPECT_TRUE(lockedThroughout);
  EXPECT_FALSE(gm().lockCards[0]);
  for (auto& l : Labels()) labels.insert(l);
  EXPECT_EQ(labels, (std::set<std::string>{"2 x", "3 x"}));

  json s = d->State();
  EXPECT_EQ(Values(s["columns"][0]), std::vector<int>{5});
  EXPECT_EQ(s["columns"][0]["ColumnSize"], 1);
  EXPECT_EQ(s["score"], 8 * 1 + 16 * 2 + 32 * 3);
  EXPECT_EQ(s["highestValue"], 5);

  d->Seconds(2.2f);
  EXPECT_TRUE(Labels().empty());
}
