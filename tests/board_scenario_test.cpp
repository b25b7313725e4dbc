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

#include "board/board_rules.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "platform/store/player_prefs.hpp"
#include "progression/level_system.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderers.hpp"
#include "progression/card_multiplier_alt.hpp"
#include "progression/discard_button.hpp"
#include "progression/multiplier.hpp"

namespace fs = std::filesystem;
using cascade::Card;
using cascade::CardType;
using cascade::Driver;
using cascade::GameManager;
using nlohmann::json;

namespace {

// Card type codes as they stand in the board strings. kNormal is also the filler Board() uses
// wherever a test leaves the types out.
constexpr int kNormal = -1, kUndo = 0, kWild = 1, kRocky = 2, kBomby = 3;

// ",a,b,c" from exponents; the type string of the same length.
std::string Pieces(const std::vector<int>& v) {
  // A comma goes before every number, the first included, so {4, 3} gives ",4,3" and an empty list
  // gives no text at all.
  std::string s;
  for (int x : v) s += "," + std::to_string(x);
  return s;
}

// Card values are exponents of two: a 3 in these lists is the card that shows and scores 8, and an
// 11 is the 2048 card.
std::vector<int> Values(const json& col) {
  std::vector<int> v;
  for (auto& c : col["cards"]) v.push_back(c["value"].get<int>());
  return v;
}

std::vector<std::string> Types(const json& col) {
  std::vector<std::string> v;
  for (auto& c : col["cards"]) v.push_back(c["type"].get<std::string>());
  return v;
}

// Common fixture. Each test gets its own temporary directory and its own Driver, and has to call
// Start() before it uses Board(), gm() or deck(), because those reach into the running game.
class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetConsole(false);
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string,
    // and it holds the real directory name only after the call.
    std::string pattern = (fs::temp_directory_path() / "cascade_board_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The custom deal list is class-wide; no test inherits another's.
    cascade::ResetClassState();
    // The driver is made after the class-wide reset, so the scene it starts cannot pick up a deal
    // list left behind by an earlier test in the same process.
    d = std::make_unique<Driver>(dir_, 7);
  }
  void TearDown() override {
    // The driver goes first, so that the game is gone before its directory is removed.
    d.reset();
    std::error_code ec;
    // The error_code overload does not throw, so a directory that cannot be removed does not turn
    // a passing test into a failing one.
    fs::remove_all(dir_, ec);
    eng::Log::SetConsole(true);
  }

  // Level-up panels block the board; the rules under test are not about them.
  bool Start() {
    // The first-time introductions of power-up cards would stop the board too.
    for (const char* key : {"UndoIntroduced", "WildIntroduced", "BombIntroduced"}) eng::PlayerPrefs::SetInt(key, 1);
    if (!d->Start()) return false;
    // The first level's XP is put far above anything a test scores, so no merge or bomb can bring
    // up a level-up panel halfway through. It can be set only once the scene has started, since
    // the level system belongs to the running game.
    d->game()->lvlSys->Levels[0].XP = 1e9;
    return true;
  }

  // Columns as exponent lists (base first) with types; the deck as front first.
  bool Board(const std::vector<std::vector<int>>& cols, const std::vector<std::vector<int>>& colTypes,
             const std::vector<int>& deck, const std::vector<int>& deckTypes) {
    std::vector<std::string> c, t;
    // Four columns are sent whatever the test names; the ones it leaves out become empty strings.
    // Short type lists are filled up with kNormal: column {4, 2} with no types gives ",4,2" and
    // ",-1,-1".
    for (std::size_t i = 0; i < 4; ++i) {
      c.push_back(i < cols.size() ? Pieces(cols[i]) : "");
      std::vector<int> ty = i < colTypes.size() ? colTypes[i] : std::vector<int>{};
      // resize also cuts a type list that is too long, so the two strings of a column hold the
      // same number of entries.
      if (i < cols.size()) ty.resize(cols[i].size(), kNormal);
      t.push_back(Pieces(ty));
    }
    std::vector<int> dt = deckTypes;
    // The same filling for the deck: two cards with the types {kWild} give ",1,-1".
    dt.resize(deck.size(), kNormal);
    return d->SetBoard(c, t, Pieces(deck), Pieces(dt));
  }

  GameManager& gm() { return *d->game(); }
  cascade::Deck& deck() { return *gm().GetDecks()[0]; }

  // Every card object still in column c (flipping ones included).
  std::vector<Card*> ColumnObjects(int c) {
    // The search goes by tag over the whole scene instead of along the column's links. A bombed
    // card has left the column, and so the driver's state, but is found here until its object is
    // destroyed.
    std::vector<Card*> out;
    for (auto* go : d->engine().FindGameObjectsWithTag("Card"))
      if (auto* k = go->GetComponent<Card>(); k && k->column == c) out.push_back(k);
    return out;
  }

  // Texts of the floating chain labels alive at this moment. Labels come and go between frames, so
  // a caller that wants all of them has to sample on every frame.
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

using BoardBomb = BoardTest;
using BoardBusyColumn = BoardTest;
using Board2048 = BoardTest;
using BoardDealing = BoardTest;
using BoardInput = BoardTest;
using BoardValue = BoardTest;

}  // namespace

// ---------------------------------------------------------------- merge chain

struct ChainCase {
  // Factor applied to the whole score of the chain, on top of the 1, 2, 3 that the chain itself
  // counts up.
  int storedMultiplier;
  friend void PrintTo(const ChainCase& c, std::ostream* os) { *os << "x" << c.storedMultiplier; }
};

class BoardChain : public BoardTest, public ::testing::WithParamInterface<ChainCase> {};

// A 4 is dropped on the column 16, 8, 4. The pair makes 8, that merges with the 8 above into 16,
// and that with the 16 into 32. The three steps count 1, 2 and 3 times, so the sum is 8 + 32 + 96
// = 136, or 408 with a stored multiplier of 3.
TEST_P(BoardChain, ThreeMergesScoreWithChainMultipliersAndShowFloatingLabels) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Board({{4, 3, 2}}, {}, {2, 1}, {}));
  const int m = GetParam().storedMultiplier;
  gm().cardMultiplierSlotAlt->SetMultiplier(m);
  ASSERT_EQ(d->State()["score"], 0);
  // The receiving cards, from the last of the column up.
  std::vector<eng::Ref<Card>> receivers;
  // slots[0] is the last card of the column, and cardAbove leads towards the base, which is left
  // out. Receiver 0 is therefore the card of value 2 and receiver 2 the one of value 4. They are
  // collected before the drop, while all three are still linked.
  for (Card* k = gm().slots[0].get(); k && !k->IsColumnBase(); k = k->cardAbove.get()) receivers.push_back(k);
  ASSERT_EQ(receivers.size(), 3u);
  // Peak animation speed of each receiver. The speed drops back to 1 afterwards, so a single look
  // at the end would miss it.
  std::vector<float> fastest(3, 0);

  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(gm().IsAnimationInProgress());
  std::set<std::string> labels;
  bool lockedThroughout = true;
  int frames = 0;
  // The frame limit keeps a chain that never finishes from hanging the test; the checks on the
  // lock and the final column then fail instead.
  while (gm().IsAnimationInProgress() && frames < 600) {
    // The lock is read before the frame is stepped, while the loop condition has just confirmed a
    // running animation. Read after Frames(1), it could already be open because the chain ended in
    // that very frame.
    lockedThroughout = lockedThroughout && gm().GetLockCards()[0];
    for (auto& l : Labels()) labels.insert(l);
    // A receiver may be destroyed as the chain moves on; its Ref then tests false and the peak
    // noted so far is kept.
    for (std::size_t i = 0; i < receivers.size(); ++i)
      if (receivers[i] && receivers[i]->anim) fastest[i] = std::max(fastest[i], receivers[i]->anim->speed);
    d->Frames(1);
    ++frames;
  }
  EXPECT_GT(frames, 30) << "the chain advances through its animations, not at once";
  EXPECT_TRUE(lockedThroughout);
  EXPECT_FALSE(gm().GetLockCards()[0]);
  // The loop samples before each step, so labels that appear in its last frame are picked up here.
  for (auto& l : Labels()) labels.insert(l);
  // The first merge counts once and shows no label, so three merges leave two different texts.
  EXPECT_EQ(labels, (std::set<std::string>{"2 x", "3 x"}));
  // Each step further up the chain animates faster.
  const float up = receivers[2]->animSpeedUp;
  EXPECT_FLOAT_EQ(fastest[0], 1);
  EXPECT_FLOAT_EQ(fastest[1], 1 + up);
  EXPECT_FLOAT_EQ(fastest[2], 1 + 2 * up);
  EXPECT_FLOAT_EQ(receivers[2]->anim->speed, 1) << "the card that ends the chain is back to normal speed";

  json s = d->State();
  EXPECT_EQ(Values(s["columns"][0]), std::vector<int>{5});
  EXPECT_EQ(s["columns"][0]["ColumnSize"], 1);
  // A merge scores the face of the card it makes, times its place in the chain. The stored
  // multiplier is applied to the sum.
  EXPECT_EQ(s["score"], (8 * 1 + 16 * 2 + 32 * 3) * m);
  EXPECT_EQ(s["highestValue"], 5);

  d->Seconds(2.2f);
  EXPECT_TRUE(Labels().empty()) << "chain labels fade away after about two seconds";
}

INSTANTIATE_TEST_SUITE_P(, BoardChain, ::testing::Values(ChainCase{1}, ChainCase{3}),
                         [](const auto& info) { return "x" + std::to_string(info.param.storedMultiplier); });

// ---------------------------------------------------------------- placement rules

struct PlaceCase {
  // One row of the placement table: the column before the drop, the dropped card, and what has to
  // be left once the board has settled. The name also becomes the test's name, so it may hold only
  // letters, digits and underscores and must not repeat.
  const char* name;
  std::vector<int> column, columnTypes;
  int drop, dropType;
  std::vector<int> after;
  std::vector<std::string> afterTypes;
  // The test stores a multiplier of 2 and expects twice this number, which shows that the
  // multiplier is applied under each of these rules.
  int points;  // before the stored multiplier
  // Undos the drop should add. Rows that leave it out expect none.
  int undos = 0;
  friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

class BoardPlacement : public BoardTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(BoardPlacement, DropGivesTheColumnAndScoreOfItsRule) {
  const PlaceCase& c = GetParam();
  ASSERT_TRUE(Start());
  // The second deck card is there so that a card remains after the drop; with the replacement the
  // deck is back at two.
  ASSERT_TRUE(Board({c.column}, {c.columnTypes}, {c.drop, 1}, {c.dropType}));
  gm().cardMultiplierSlotAlt->SetMultiplier(2);
  // Undos are compared as a difference, so the number the game starts with does not matter.
  int undos = gm().undoAvailable;

  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Settle());
  json s = d->State();
  EXPECT_EQ(Values(s["columns"][0]), c.after);
  EXPECT_EQ(Types(s["columns"][0]), c.afterTypes);
  EXPECT_EQ(s["columns"][0]["ColumnSize"], static_cast<int>(c.after.size()));
  EXPECT_EQ(s["score"], c.points * 2);
  EXPECT_EQ(gm().undoAvailable, undos + c.undos);
  // The state lists the cards linked into the column, while this counts the objects. A merged card
  // that was unlinked but never destroyed would show up only here.
  EXPECT_TRUE(ColumnObjects(0).size() == c.after.size()) << "no card of the column is left over";
  // The turn dealt the next card.
  EXPECT_EQ(s["decks"][0]["cards"].size(), 2u);
}

// With one Wild in a pair, the other card sets the result: a 2 on a Wild of value 5 makes a 3 and
// scores 8. With two Wilds the dropped one decides, so 4 on 2 makes 5. A bomb scores the face of
// every card in the column and of the dropped one: 16 + 4 + 4 = 24, or 16 + 4 + 32 = 52 when a
// Wild of value 5 sets it off.
INSTANTIATE_TEST_SUITE_P(
    , BoardPlacement,
    ::testing::Values(
        PlaceCase{"WildOnEmptyColumnAttaches", {}, {}, 3, kWild, {3}, {"Wild"}, 0},
        PlaceCase{"BombyOnEmptyColumnAttaches", {}, {}, 2, kBomby, {2}, {"Bomby"}, 0},
        PlaceCase{"CardOnWildMergesWhateverItsValue", {5}, {kWild}, 2, kNormal, {3}, {"Normal"}, 8},
        PlaceCase{"WildOnCardDoublesIt", {4}, {}, 1, kWild, {5}, {"Normal"}, 32},
        PlaceCase{"TwoWildsMakeAWildOneAboveTheDropped", {2}, {kWild}, 4, kWild, {5}, {"Wild"}, 32},
        PlaceCase{"RockyOnWildMakesRocky", {2}, {kWild}, 3, kRocky, {4}, {"Rocky"}, 16},
        PlaceCase{"RockyReceivingAMergeStaysRocky", {3}, {kRocky}, 3, kNormal, {4}, {"Rocky"}, 16},
        PlaceCase{"UndoInAMergeAddsAnUndoAndTurnsNormal", {3}, {kUndo}, 3, kNormal, {4}, {"Normal"}, 16, 1},
        PlaceCase{"UnequalOnUndoAttachesWithoutAnUndo", {3}, {kUndo}, 2, kNormal, {3, 2}, {"Undo", "Normal"}, 0},
        PlaceCase{"BombyOnAnotherValueAttachesAndKeepsItsType", {4}, {}, 2, kBomby, {4, 2}, {"Normal", "Bomby"}, 0},
        PlaceCase{"EqualCardOnBombyBombsTheColumn", {4, 2}, {kNormal, kBomby}, 2, kNormal, {}, {}, 16 + 4 + 4},
        PlaceCase{"BombyOnEqualCardBombsTheColumn", {4, 2}, {}, 2, kBomby, {}, {}, 16 + 4 + 4},
        PlaceCase{"WildOnBombyBombsWithTheWildsFace", {4, 2}, {kNormal, kBomby}, 5, kWild, {}, {}, 16 + 4 + 32}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardBomb, EmptiesTheColumnAtOnceAndItsCardsFlipAwayOverTime) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Board({{5, 4, 2}}, {{kNormal, kNormal, kBomby}}, {2, 3}, {}));
  ASSERT_TRUE(d->Drag(0));
  // The column is open again at once; its old cards are still on their way out.
  EXPECT_EQ(gm().GetColumnSize()[0], 0);
  // A bombed column is not locked, unlike one with a running merge chain. These checks come
  // straight after the drag, before any settling.
  EXPECT_FALSE(gm().GetLockCards()[0]);
  EXPECT_TRUE(d->State()["columns"][0]["cards"].empty());
  // The three cards of the column and the dropped 2 still exist as objects, although the state
  // above shows the column as empty.
  EXPECT_EQ(ColumnObjects(0).size(), 4u);
  EXPECT_EQ(d->State()["score"], 32 + 16 + 4 + 4);

  // Ticking on, the cards leave one after another rather than all in one frame.
  std::set<std::size_t> counts;
  // Collects the different object counts seen on the way to zero. Cards that all vanished in one
  // frame would leave just the count 4 in the set, while a staggered exit passes through several.
  for (int i = 0; i < 240 && !ColumnObjects(0).empty(); ++i) {
    counts.insert(ColumnObjects(0).size());
    d->Frames(1);
  }
  EXPECT_TRUE(ColumnObjects(0).empty());
  EXPECT_GE(counts.size(), 3u) << "cards flip away one by one";

  // The emptied column takes the next card on its base.
  ASSERT_TRUE(d->Settle());
  // The deck's second card, the 3, has moved to the front and is the one played here.
  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Settle());
  json s = d->State();
  EXPECT_EQ(Values(s["columns"][0]), std::vector<int>{3});
  EXPECT_EQ(s["columns"][0]["ColumnSize"], 1);
}

TEST_F(BoardBomb, BombedColumnTakesADropWhileItsOldCardsAreStillFlipping) {
  ASSERT_TRUE(Start());
  // Five cards take longer to flip away one by one than three, which leaves time for a second drag
  // while the old ones are still leaving.
  ASSERT_TRUE(Board({{6, 5, 4, 3, 2}}, {{kNormal, kNormal, kNormal, kNormal, kBomby}}, {2, 3}, {}));
  ASSERT_TRUE(d->Drag(0));
  ASSERT_FALSE(ColumnObjects(0).empty());
  ASSERT_TRUE(d->Drag(0));
  // Guards the test itself: if the old cards were gone by now, the drop would have met a plain
  // empty column and the overlap would not be tested.
  EXPECT_FALSE(ColumnObjects(0).empty()) << "the old cards should still be flipping";
  ASSERT_TRUE(d->Settle());
  json s = d->State();
  // The old cards, as they finish leaving, must neither take the new card with them nor lower the
  // column's size again.
  EXPECT_EQ(Values(s["columns"][0]), std::vector<int>{3});
  EXPECT_EQ(s["columns"][0]["ColumnSize"], 1);
}

// ---------------------------------------------------------------- full and busy columns

struct FullCase {
  const char* name;
  int drop, dropType;
  // Whether the full column takes the card. It selects which half of the test runs.
  bool accepted;
  friend void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }
};

class BoardFullColumn : public BoardTest, public ::testing::WithParamInterface<FullCase> {};

TEST_P(BoardFullColumn, AcceptsOnlyAnEqualValueOrAWild) {
  const FullCase& c = GetParam();
  ASSERT_TRUE(Start());
  // No two neighbours are equal, so the column holds ten cards without merging, and a merge at its
  // end cannot run on: the last 2 becomes a 3, next to a 1.
  const std::vector<int> full{1, 2, 1, 2, 1, 2, 1, 2, 1, 2};
  // The list is written out by hand, so this fails at once if the column limit changes, before the
  // cases below lose their meaning.
  ASSERT_EQ(static_cast<int>(full.size()), gm().MaxColumnSize);
  ASSERT_TRUE(Board({full}, {}, {c.drop, 1}, {c.dropType}));
  // The card is remembered by address, because a newly dealt card could have the same value and
  // look like the refused one.
  Card* front = deck().cards.front().get();

  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Settle());
  json s = d->State();
  if (c.accepted) {
    // The 4 on top doubles to an 8 and stays where it was.
    std::vector<int> expect(full.begin(), full.end() - 1);
    // Both accepted cases end in a 3: the equal card doubles the 2, and so does the Wild, whatever
    // its own value of 6. The dropped card is absorbed, so the size stays at ten.
    expect.push_back(3);
    EXPECT_EQ(Values(s["columns"][0]), expect);
    EXPECT_EQ(s["columns"][0]["ColumnSize"], 10);
    EXPECT_NE(deck().cards.front().get(), front);
  } else {
    EXPECT_EQ(Values(s["columns"][0]), full);
    EXPECT_EQ(s["columns"][0]["ColumnSize"], 10);
    ASSERT_EQ(deck().cards.front().get(), front) << "the refused card goes back to the deck";
    EXPECT_FALSE(front->activated);
    EXPECT_LT(eng::Vec3::Distance(front->transform().position(), front->defaultPosition), 1e-4f);
    EXPECT_EQ(s["score"], 0);
    // It is still the card in play.
    ASSERT_TRUE(d->Drag(1));
    // A refusal must leave the card playable, so the same card is dropped on the empty second
    // column.
    ASSERT_TRUE(d->Settle());
    EXPECT_EQ(Values(d->State()["columns"][1]), std::vector<int>{c.drop});
  }
}

INSTANTIATE_TEST_SUITE_P(, BoardFullColumn,
                         ::testing::Values(FullCase{"EqualValue", 2, kNormal, true},
                                           FullCase{"Wild", 6, kWild, true},
                                           FullCase{"HigherValue", 3, kNormal, false},
                                           FullCase{"LowerValue", 1, kNormal, false},
                                           FullCase{"UnequalBomby", 1, kBomby, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardBusyColumn, RefusesADropWhileItsChainRuns) {
  ASSERT_TRUE(Start());
  // Dropping a 2 here starts five merges, 2 to 3 and on up to 7. That is long enough for a second
  // drag to land while the chain is running.
  ASSERT_TRUE(Board({{6, 5, 4, 3, 2}}, {}, {2, 1}, {}));
  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(gm().GetLockCards()[0]);
  Card* second = deck().cards.front().get();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->value, 1);

  ASSERT_TRUE(d->Drag(0));
  // Without this check the second drop could come after the chain had ended, and the refusal would
  // have some other cause.
  ASSERT_TRUE(gm().GetLockCards()[0]) << "the drop must land while the chain still runs";
  ASSERT_TRUE(d->Settle());
  json s = d->State();
  // The chain ran to its end undisturbed: one card of value 7, with no trace of the refused 1.
  EXPECT_EQ(Values(s["columns"][0]), std::vector<int>{7});
  EXPECT_EQ(deck().cards.front().get(), second) << "the refused card goes back to the deck";
  EXPECT_FALSE(second->activated);
}

// ---------------------------------------------------------------- 2048

TEST_F(Board2048, LeavesItsColumnWhichClearsCardByCardAndReopens) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Board({{3, 5, 10}}, {}, {1, 10}, {}));
  // Discarding the 1 does two things: it brings the 10 to the front, and it gives the pile a used
  // slot whose refill can be seen at the end.
  ASSERT_TRUE(d->Drag(-1));  // one slot of the pile in use
  ASSERT_TRUE(d->Settle());
  ASSERT_EQ(d->State()["discard"], 1);
  ASSERT_EQ(deck().cards.front()->value, 10);

  ASSERT_TRUE(d->Drag(0));
  auto has2048 = [&] {
    for (Card* c : ColumnObjects(0))
      if (c->value == 11) return true;
    return false;
  };
  // The 2048 card forms, then leaves its column: the card before it is the last again.
  int guard = 0;
  while (!has2048() && guard++ < 240) d->Frames(1);
  ASSERT_TRUE(has2048());
  while (gm().slots[0] && gm().slots[0]->value == 11 && guard++ < 240) d->Frames(1);
  // The 2048 card is no longer the last card of its column but its object still exists, so what is
  // timed from here on is its celebration and not its removal.
  ASSERT_TRUE(has2048());
  EXPECT_EQ(Values(d->State()["columns"][0]), (std::vector<int>{3, 5}));
  // Times below are measured from the frame in which the 2048 card was seen to have left the
  // column.
  const float t0 = d->engine().time().time;

  // Note when each card of the column starts to flip and when it is gone,
  // and when the base reopens.
  std::map<int, float> flips, gone;  // value -> time
  // -1 means not yet seen. Each moment is noted once, at the first frame that shows it.
  float reopened = -1, unlocked = -1;
  bool lockedDuringCelebration = true;
  // The three values differ, so a value is enough to tell the cards apart in the maps.
  const std::set<int> present{3, 5, 11};
  for (int i = 0; i < 600; ++i) {
    d->Frames(1);
    float t = d->engine().time().time - t0;
    std::set<int> now;
    for (Card* c : ColumnObjects(0)) {
      now.insert(c->value);
      // The first frame with the flip playing counts as its start; later frames of the same flip
      // must not overwrite it.
      if (c->anim && c->anim->IsPlaying("Card Flip") && !flips.count(c->value)) flips[c->value] = t;
    }
    // A card counts as gone at the first frame in which no object in the column carries its value.
    for (int v : present)
      if (!now.count(v) && !gone.count(v)) gone[v] = t;
    if (reopened < 0 && gm().GetColumnSize()[0] == 0) reopened = t;
    if (unlocked < 0 && !gm().GetLockCards()[0]) unlocked = t;
    // The window keeps clear of the start and the end of the celebration, where a frame more or
    // less could change the answer.
    if (t > 0.1f && t < 1.5f) lockedDuringCelebration = lockedDuringCelebration && gm().GetLockCards()[0];
    // Leaves early only when all moments are known. After 600 frames the checks below run on
    // whatever was noted.
    if (gone.size() == 3 && reopened >= 0 && unlocked >= 0) break;
  }
  ASSERT_EQ(gone.size(), 3u);
  ASSERT_EQ(flips.size(), 2u) << "the two cards above the 2048 flip away";
  EXPECT_TRUE(lockedDuringCelebration);
  // The card above the 2048 goes first, then the next, half a second apart.
  EXPECT_NEAR(flips[5], 0.5f, 0.05f);
  // Together with the checks around it this gives the timetable: the 5 flips at about 0.5 seconds,
  // the 3 at about 1.0, and the base reopens at about 1.5.
  EXPECT_NEAR(flips[3] - flips[5], 0.5f, 0.03f);
  EXPECT_LT(gone[5], gone[3]);
  EXPECT_NEAR(reopened - flips[3], 0.5f, 0.03f);
  EXPECT_GT(unlocked, 1.0f) << "the column stays busy until the 2048 card explodes";
  EXPECT_GE(gone[11], unlocked);

  ASSERT_TRUE(d->Settle());
  json s = d->State();
  EXPECT_TRUE(s["columns"][0]["cards"].empty());
  EXPECT_EQ(s["columns"][0]["ColumnSize"], 0);
  EXPECT_FALSE(s["columns"][0]["lockCards"].get<bool>());
  EXPECT_EQ(s["discard"], 0) << "the 2048 refills the discard pile";
  EXPECT_EQ(s["highestValue"], 11);
  // Only the merge scores. The cleared 8 and 32 and the discarded card add nothing.
  EXPECT_EQ(s["score"], 2048);

  // The base takes cards again.
  int next = deck().cards.front()->value;
  // The next card came from the random table, so its value is read from the deck before the drag
  // instead of being written into the test.
  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Settle());
  s = d->State();
  EXPECT_EQ(Values(s["columns"][0]), std::vector<int>{next});
  EXPECT_EQ(s["columns"][0]["ColumnSize"], 1);
}

TEST_F(Board2048, CelebrationsRunOneAtATimeInTheOrderReached) {
  ASSERT_TRUE(Start());
  // Each column is one drop away from 2048, and the two drops follow each other directly, so the
  // second card is due while the first celebration is under way.
  ASSERT_TRUE(Board({{10}, {10}}, {}, {10, 10}, {}));
  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Drag(1));
  std::map<int, float> gone, reopened;  // column -> time
  // Before the merge a column has no 2048 card either. Without this flag, that would count as the
  // card having gone.
  std::map<int, bool> seen;
  for (int i = 0; i < 1200 && (gone.size() < 2 || reopened.size() < 2); ++i) {
    d->Frames(1);
    float t = d->engine().time().time;
    for (int c = 0; c < 2; ++c) {
      bool has = false;
      for (Card* k : ColumnObjects(c)) has = has || k->value == 11;
      if (has) seen[c] = true;
      if (seen[c] && !has && !gone.count(c)) gone[c] = t;
      // The size is tested after seen is updated, so a column counts as reopened only once its
      // 2048 card has appeared.
      if (seen[c] && gm().GetColumnSize()[c] == 0 && !reopened.count(c)) reopened[c] = t;
    }
  }
  ASSERT_EQ(gone.size(), 2u);
  ASSERT_EQ(reopened.size(), 2u);
  // The second celebration waits for the whole of the first.
  const Card& tmpl = *deck().cards.front();
  // The waiting times are read from a card instead of being written out, so the test follows a
  // change to them. The 0.05 allows for a few frames of rounding.
  EXPECT_GT(gone[1] - gone[0], tmpl.FlipTime + tmpl.ExplosionDelay - 0.05f);
  EXPECT_GT(reopened[1], gone[0]);
  ASSERT_TRUE(d->Settle());
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(gm().GetColumnSize()[c], 0);
    EXPECT_FALSE(gm().GetLockCards()[c]);
  }
}

// ---------------------------------------------------------------- dealing

struct DrawCase {
  int highestValue;
  // Largest value the table may give at this highestValue.
  int maxValue;
  friend void PrintTo(const DrawCase& c, std::ostream* os) { *os << "highestValue " << c.highestValue; }
};

class BoardValueDraw : public BoardTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(BoardValueDraw, StaysWithinTheThresholdsTheHighestValueReaches) {
  ASSERT_TRUE(Start());
  // 99 sits exactly on the top roll of a fresh game, so it is never passed.
  gm().dealing.spawnChances = {-1, 40, 70, 99, 150, 250, 400, 600, 800, 1000, 1050};
  // Set directly, because the draw depends on the highest value reached and not on how the board
  // looks.
  GameManager::highestValue = GetParam().highestValue;
  // A fixed seed makes the 4000 draws repeatable, so a rare value cannot be missed on one run and
  // found on the next.
  d->Seed(11);
  std::map<int, int> seen;
  for (int i = 0; i < 4000; ++i) ++seen[gm().DrawTableValue()];
  EXPECT_EQ(seen.begin()->first, 1);
  EXPECT_EQ(seen.rbegin()->first, GetParam().maxValue);
  // The smallest value is 1 and the largest is maxValue, so this many different values means there
  // is no gap between them.
  EXPECT_EQ(static_cast<int>(seen.size()), GetParam().maxValue) << "every value up to the top is drawn";
}

INSTANTIATE_TEST_SUITE_P(, BoardValueDraw,
                         ::testing::Values(DrawCase{1, 3}, DrawCase{2, 5}, DrawCase{4, 6}, DrawCase{5, 7},
                                           DrawCase{9, 9}, DrawCase{11, 11}),
                         [](const auto& info) { return "h" + std::to_string(info.param.highestValue); });

TEST_F(BoardDealing, AllZeroTableGivesTheTopValueForEveryRollAboveZero) {
  ASSERT_TRUE(Start());
  // A threshold is passed only by a larger roll. With all of them at 0, any roll from 1 up passes
  // the whole table and gives 11, while a roll of 0 passes none and gives 1.
  gm().dealing.spawnChances.fill(0);
  GameManager::highestValue = 1;
  d->Seed(3);
  std::map<int, int> seen;
  for (int i = 0; i < 4000; ++i) ++seen[gm().DrawTableValue()];
  ASSERT_EQ(seen.size(), 2u);
  // Of 4000 rolls about 40 should be 0. The limits here and below are wide enough for the scatter
  // around that.
  EXPECT_GT(seen[11], 3800);
  // A roll of 0 is one in a hundred.
  EXPECT_GT(seen[1], 10);
  EXPECT_LT(seen[1], 80);
}

struct HighCase {
  int highestValue;
  // Bounds of the high card, both included. A lo of 0 marks the rows in which the fourth
  // replacement is an ordinary card too.
  int lo, hi;  // 0 when no high card is due
  friend void PrintTo(const HighCase& c, std::ostream* os) { *os << "highestValue " << c.highestValue; }
};

class BoardHighCard : public BoardTest, public ::testing::WithParamInterface<HighCase> {};

TEST_P(BoardHighCard, EveryFourthReplacementIsAHighCardWithinItsBounds) {
  const HighCase& c = GetParam();
  ASSERT_TRUE(Start());
  // The table alone always deals a 2, so any other value is the high card.
  gm().dealing.spawnChances.fill(99999);
  // A first threshold below any roll and the rest out of reach leave value 1 as the only result of
  // the table.
  gm().dealing.spawnChances[0] = -1;
  // The rule, not the scene's switch (the authored deal leaves high cards off).
  gm().dealing.spawnHighCards = true;
  // The rows and the move % 4 below are built on these two settings of the scene, so a change to
  // them stops the test here.
  ASSERT_EQ(gm().dealing.highCardsTrigger, 4);
  ASSERT_EQ(gm().dealing.highCardsRange, (std::array<int, 2>{7, 10}));
  GameManager::highestValue = c.highestValue;
  std::set<int> high;
  for (int move = 1; move <= 80; ++move) {
    Card* played = deck().cards.front().get();
    // Calls the dealing step directly, without a drag, so no column fills up or merges during 80
    // moves. The card never reaches a column, which is why the test destroys it itself.
    gm().PlayCardSpawnCheck(played);
    int dealt = deck().lastCard->value;
    d->engine().Destroy(played->gameObject());
    ASSERT_TRUE(d->Settle());
    // Moves 4, 8 and so on up to 80 are due, twenty high cards in all. Any other move must deal
    // the table's 1.
    if (move % 4 != 0 || c.lo == 0) {
      ASSERT_EQ(dealt, 1) << "move " << move;
    } else {
      ASSERT_GE(dealt, c.lo) << "move " << move;
      ASSERT_LE(dealt, c.hi) << "move " << move;
      high.insert(dealt);
    }
  }
  if (c.lo != 0) {
    // Staying within the bounds is checked on each move; this makes sure that both ends are really
    // reached.
    EXPECT_EQ(*high.begin(), c.lo);
    EXPECT_EQ(*high.rbegin(), c.hi);
  }
}

// The upper bound is one below the highest value, 8 for 9 and 9 for 10. At 11 it stays at 9, at 7
// the card is the 7 itself, and below 7 no high card is due.
INSTANTIATE_TEST_SUITE_P(, BoardHighCard,
                         ::testing::Values(HighCase{1, 0, 0}, HighCase{6, 0, 0}, HighCase{7, 7, 7},
                                           HighCase{9, 7, 8}, HighCase{10, 7, 9}, HighCase{11, 7, 9}),
                         [](const auto& info) { return "h" + std::to_string(info.param.highestValue); });

TEST_F(BoardDealing, CustomDealListIsDealtInOrderThenNormalDealingResumes) {
  // The list has to be set before Start(), because the two cards of the opening deck are already
  // taken from it.
  d->SetDeals({5, 6, 7}, {kNormal, kBomby, kRocky});
  ASSERT_TRUE(Start());
  auto deckState = [&] {
    json s = d->State()["decks"][0]["cards"];
    std::vector<std::pair<int, std::string>> v;
    for (auto& c : s) v.emplace_back(c["value"].get<int>(), c["type"].get<std::string>());
    return v;
  };
  using P = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(deckState(), (P{{5, "Normal"}, {6, "Bomby"}}));

  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Settle());
  // The third and last entry has now been dealt; the next replacement has to come from the table.
  EXPECT_EQ(deckState(), (P{{6, "Bomby"}, {7, "Rocky"}}));

  ASSERT_TRUE(d->Drag(1));
  ASSERT_TRUE(d->Settle());
  auto after = deckState();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], (std::pair<int, std::string>{7, "Rocky"}));
  // Past the list the table of a fresh game deals again.
  EXPECT_GE(after[1].first, 1);
  EXPECT_LE(after[1].first, 4);
  EXPECT_EQ(after[1].second, "Normal");
  // The switch for listed deals turns itself off once the list has run out.
  EXPECT_FALSE(GameManager::customSpawnCard);

  json s = d->State();
  EXPECT_EQ(Values(s["columns"][0]), std::vector<int>{5});
  EXPECT_EQ(Types(s["columns"][1]), std::vector<std::string>{"Bomby"});
}

TEST_F(BoardDealing, ReRollChangesValuesButNeverTypes) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Board({}, {}, {3, 4}, {kBomby, kWild}));
  for (int round = 0; round < 60; ++round) {
    std::vector<int> before;
    // The old values are copied first, since RefreshCard changes the cards in place.
    for (auto& c : deck().cards) before.push_back(c->value);
    gm().RefreshCard();
    ASSERT_EQ(deck().cards.size(), 2u);
    Card* a = deck().cards[0].get();
    Card* b = deck().cards[1].get();
    ASSERT_EQ(a->Type, CardType::Bomby);
    ASSERT_EQ(b->Type, CardType::Wild);
    for (int i = 0; i < 2; ++i) {
      int v = deck().cards[i]->value;
      // Ten equal draws in a row would keep the value; no seed here gives that.
      ASSERT_NE(v, before[i]) << "round " << round;
      ASSERT_GE(v, 1);
      ASSERT_LE(v, 6);
    }
    // The text must follow the new value; a re-roll that changed only the number behind the card
    // would fail here.
    EXPECT_EQ(a->text->text, std::to_string(a->TrueValue()));
    EXPECT_EQ(b->text->text, " ") << "a Wild shows no number";
  }
}

// ---------------------------------------------------------------- input and the discard pile

TEST_F(BoardInput, TapShorterThanHoldTimeMovesNothing) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Board({{3}}, {}, {3, 1}, {}));
  Card* front = deck().cards.front().get();
  eng::Vec3 at = front->transform().position();
  // The whole state is kept, so the comparison below would notice a change in any column or in the
  // deck, not just in the touched card.
  json before = d->State();

  ASSERT_TRUE(d->TapFront());
  ASSERT_TRUE(d->Settle());
  EXPECT_EQ(deck().cards.front().get(), front);
  EXPECT_LT(eng::Vec3::Distance(front->transform().position(), at), 1e-4f);
  EXPECT_FALSE(front->activated);
  EXPECT_FALSE(gm().drag.isDragging);
  // A target left over after the tap would mean the game still thinks a card is held.
  EXPECT_FALSE(gm().drag.targetScript);
  json after = d->State();
  EXPECT_EQ(after["columns"], before["columns"]);
  EXPECT_EQ(after["decks"], before["decks"]);
  EXPECT_EQ(after["score"], 0);

  // The same card can still be played afterwards.
  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Settle());
  EXPECT_EQ(Values(d->State()["columns"][0]), std::vector<int>{4});
}

TEST_F(BoardInput, DiscardUsesOneSlotPerCardAndAFullPileRefuses) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Board({}, {}, {2, 3}, {}));
  // The cast gives null if the scene's pile is of another kind, and the next line stops before
  // limit is read.
  auto* pile = dynamic_cast<cascade::DiscardButton*>(gm().GetDiscardPile());
  ASSERT_NE(pile, nullptr);
  const int slots = pile->limit;
  ASSERT_GT(slots, 0);

  for (int i = 1; i <= slots; ++i) {
    // A Ref and not a plain pointer, because the card is destroyed by the drop and its Ref must
    // then test false.
    eng::Ref<Card> front = deck().cards.front();
    Card* behind = deck().cards[1].get();
    ASSERT_TRUE(d->Drag(-1));
    EXPECT_FALSE(front) << "the discarded card is gone";
    ASSERT_TRUE(d->Settle());
    json s = d->State();
    EXPECT_EQ(s["discard"], i);
    EXPECT_EQ(s["decks"][0]["cards"].size(), 2u) << "a replacement is dealt";
    EXPECT_EQ(deck().cards.front().get(), behind);
    // Lets the pile's own discard time pass, so that the next drop meets a pile ready to take it.
    d->Seconds(pile->discardTime);
  }

  Card* front = deck().cards.front().get();
  // Every slot is used now. A plain pointer will do for this card, because it has to survive the
  // refusal.
  ASSERT_TRUE(d->Drag(-1));
  ASSERT_TRUE(d->Settle());
  json s = d->State();
  EXPECT_EQ(s["discard"], slots);
  ASSERT_EQ(deck().cards.front().get(), front) << "the full pile sends the card back";
  EXPECT_LT(eng::Vec3::Distance(front->transform().position(), front->defaultPosition), 1e-4f);
  for (auto& col : s["columns"]) EXPECT_TRUE(col["cards"].empty());
}

// ---------------------------------------------------------------- the board as a value

TEST_F(BoardValue, TheLiveBoardSavesAsTheStringsItWasBuiltFrom) {
  ASSERT_TRUE(Start());
  // The strings mix three, one, zero and two cards with all five types, so an error in one column
  // or one type shows up in its own place.
  const std::vector<std::string> cols{",6,5,3", ",2", "", ",9,10"}, types{",-1,2,-1", ",1", "", ",3,0"};
  ASSERT_TRUE(d->SetBoard(cols, types, ",3,2", ",-1,0"));
  cascade::MainSave snap = gm().Snapshot();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(snap.slots[i], cols[i]);
    EXPECT_EQ(snap.SlotsCardTypes[i], types[i]);
  }
  EXPECT_EQ(snap.spawn[0], ",3,2");
  EXPECT_EQ(snap.SpawnCardTypes, ",-1,0");
  cascade::BoardState board = gm().Board();
  // The live board and the one read back from the saved strings must agree, so neither can drift
  // from the other unnoticed.
  EXPECT_EQ(board.columns, cascade::ReadBoard(snap).columns);
  EXPECT_EQ(board.decks[0], cascade::ReadBoard(snap).decks[0]);

  // A move later the record still says what the board shows.
  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Settle());
  snap = gm().Snapshot();
  // The dropped 3 merged with the 3 at the end into a 4, which does not match the 5 above, so the
  // chain stops there and the Rocky keeps its place.
  EXPECT_EQ(snap.slots[0], ",6,5,4");
  EXPECT_EQ(snap.SlotsCardTypes[0], ",-1,2,-1");
  EXPECT_EQ(gm().Board().columns, cascade::ReadBoard(snap).columns);
  EXPECT_EQ(gm().Board().decks[0].front(), (cascade::CardFace{2, CardType::Undo}));
}

// ---------------------------------------------------------------- the play deck's look

TEST_F(BoardInput, TheWaitingCardIsDrawnAsNextAndATouchOnItNudgesTheFrontCard) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Board({{5}}, {}, {3, 2}, {}));
  // Reads the state afresh at each call. deckNow, by contrast, is a copy and has to be assigned
  // again after a move.
  auto look = [&] { return d->State()["decks"][0]; };
  json deckNow = look();
  EXPECT_EQ(deckNow["caption"], "NEXT");
  ASSERT_EQ(deckNow["look"].size(), 2u);
  EXPECT_FALSE(deckNow["look"][0]["waiting"].get<bool>());
  EXPECT_FLOAT_EQ(deckNow["look"][0]["scale"].get<float>(), 1);
  EXPECT_TRUE(deckNow["look"][1]["waiting"].get<bool>());
  EXPECT_LT(deckNow["look"][1]["scale"].get<float>(), 1);
  EXPECT_LT(deckNow["look"][1]["alpha"].get<float>(), 1);

  // A touch on the waiting card takes nothing and moves nothing: the front card wiggles.
  Card* front = deck().cards.front().get();
  ASSERT_TRUE(d->TapDeckCard(1));
  // Checked straight after the tap, because the wiggle is over a moment later.
  EXPECT_TRUE(look()["look"][0]["nudging"].get<bool>());
  EXPECT_FALSE(gm().drag.targetScript);
  ASSERT_TRUE(d->Settle());
  d->Seconds(0.5f);
  EXPECT_FALSE(look()["look"][0]["nudging"].get<bool>());
  EXPECT_NEAR(front->transform().localEulerAngles().z, 0, 1e-3f) << "it ends upright";
  EXPECT_EQ(Values(d->State()["columns"][0]), std::vector<int>{5});

  // Once played, the waiting card moves up and is drawn full size; its replacement waits.
  ASSERT_TRUE(d->Drag(1));
  ASSERT_TRUE(d->Settle());
  d->Seconds(0.5f);
  deckNow = look();
  ASSERT_EQ(deckNow["look"].size(), 2u);
  // The look holds the number printed on the card, so the waiting card of value 2 appears here as
  // 4.
  EXPECT_EQ(deckNow["look"][0]["face"], 4);
  EXPECT_FALSE(deckNow["look"][0]["waiting"].get<bool>());
  EXPECT_FLOAT_EQ(deckNow["look"][0]["scale"].get<float>(), 1);
  EXPECT_FLOAT_EQ(deckNow["look"][0]["alpha"].get<float>(), 1);
  EXPECT_TRUE(deckNow["look"][1]["waiting"].get<bool>());
}
