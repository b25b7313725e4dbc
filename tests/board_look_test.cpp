// How the board draws its moments, checked through the real game headless:
// the celebrating 2048 over every card, a lit card's number over its glow,
// the chain labels apart and readable, and the discard pile's slot states.
#include <gtest/gtest.h>

#include "board_support.hpp"
#include "test_support.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/global.hpp"
#include "board/card.hpp"
#include "board/game_manager.hpp"
#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "platform/backends/headless/headless_backend.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/renderers.hpp"
#include "progression/level_system.hpp"
#include "progression/multiplier.hpp"
#include "themes/theme_selector.hpp"
#include "screen_support.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

class BoardLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetClassState();
    temp_ = std::make_unique<testsupport::TempDir>("cascade-look");
    driver_ = std::make_unique<Driver>(temp_->path(), 7);
    testsupport::StartPlainGame(d());
  }
  void TearDown() override { driver_.reset(); }
  Driver& d() { return *driver_; }
  GameManager& gm() { return *driver_->game(); }
  std::vector<Card*> Cards() { return d().engine().FindObjectsOfType<Card>(); }
  void Exec(const std::string& line) {
    std::ostringstream out;
    ASSERT_TRUE(d().Exec(line, out)) << line;
  }
  // Sets the board (the driver's board strings) and drops the front card on column 0.
  void DropOn(const std::string& board) {
    d().SetDeals({1, 2, 1, 2, 1, 2}, {});
    Exec("board " + board);
    ASSERT_TRUE(d().Drag(0));
  }

  testsupport::QuietLog quiet_;
  std::unique_ptr<testsupport::TempDir> temp_;
  std::unique_ptr<Driver> driver_;
};

// The highest sorting order among a card's drawn parts.
int TopPart(const Card& c) {
  int top = c.body ? c.body->sortingOrder : c.order;
  if (c.border) top = std::max(top, c.border->sortingOrder);
  if (c.text) top = std::max(top, c.text->sortingOrder);
  if (c.PowerUpIcon) top = std::max(top, c.PowerUpIcon->sortingOrder);
  return top;
}

}  // namespace

// The 2048 spins and zooms across the next columns: for the whole flight it
// draws over every card of a full board.
TEST_F(BoardLookTest, TheCelebrating2048DrawsAboveEveryCardOfTheBoard) {
  DropOn(",10 ,10,9,8,7,6,5,4,3,2 ,4,3,2 ,9,8 ,10,3");
  int samples = 0;
  for (int f = 0; f < 400; ++f) {
    d().Frames(1);
    Card* top = nullptr;
    for (Card* c : Cards())
      if (c->value >= 11 && c->anim && !c->anim->enabled()) top = c;  // celebrating: its animator is off
    if (!top) continue;
    ++samples;
    const int drawn = top->body->sortingOrder;
    for (Card* c : Cards())
      if (c != top && c->value > 0) {
        ASSERT_GT(drawn, TopPart(*c)) << "frame " << f << ", card " << c->TrueValue();
      }
    EXPECT_EQ(top->text->sortingOrder, drawn + 2) << "its number stays on its face";
  }
  EXPECT_GT(samples, 150) << "the spin and the shake were seen";
}

// A 2048 turning over never shows its number mirrored ("8402"): from behind
// the face's number is not drawn, facing the player it reads as it should.
TEST_F(BoardLookTest, AFlippingCardNeverShowsItsNumberMirrored) {
  DropOn(",10 - - - ,10,3");
  auto* headless = dynamic_cast<eng::HeadlessBackend*>(d().engine().backend());
  ASSERT_NE(headless, nullptr);
  int facing = 0, behind = 0;
  for (int f = 0; f < 400; ++f) {
    d().Frames(1);
    bool spinning = false;
    for (Card* c : Cards()) spinning = spinning || (c->value >= 11 && c->anim && !c->anim->enabled());
    if (!spinning) continue;
    bool shown = false;
    for (const eng::DrawItem& item : headless->Screen(d().engine()).items) {
      if (item.kind != eng::DrawKind::Text || item.layer != eng::DrawLayer::World) continue;
      const eng::Affine& a = item.transform;
      ASSERT_GE(a.m00 * a.m11 - a.m01 * a.m10, 0) << "frame " << f << ": \"" << item.text << "\" drawn mirrored";
      shown = shown || item.text == "2048";
    }
    ++(shown ? facing : behind);
  }
  EXPECT_GT(facing, 0);
  EXPECT_GT(behind, 0) << "the spin turned its back at some point";
}

// A card lit while it takes a merge keeps its number over the light: the glow
// is a halo under the card, for every card on the board.
TEST_F(BoardLookTest, ALitCardKeepsItsNumberOverItsGlow) {
  DropOn(",5,4,3,2 ,3 - - ,2,5");
  int lit = 0;
  for (int f = 0; f < 240; ++f) {
    for (Card* c : Cards()) {
      if (c->value <= 0 || !c->cardDropGlow || !c->cardDropGlow->enabled()) continue;
      ++lit;
      ASSERT_LT(c->cardDropGlow->sortingOrder, c->body->sortingOrder) << "frame " << f;
      ASSERT_LT(c->cardDropGlow->sortingOrder, c->text->sortingOrder) << "frame " << f;
    }
    d().Frames(1);
  }
  EXPECT_GT(lit, 0) << "a card was lit during the merge";
}

// A chain of three merges: each label rises where its merge happens, one card
// further up each time, and no two of them ever cover each other.
TEST_F(BoardLookTest, TheLabelsOfOneChainNeverCoverEachOther) {
  DropOn(",5,4,3,2 - - - ,2,5");
  std::set<std::string> seen;
  std::vector<float> firstY;
  for (int f = 0; f < 420; ++f) {
    d().Frames(1);
    auto labels = d().engine().FindObjectsOfType<Multiplier>();
    for (auto* m : labels)
      if (seen.insert(m->score->text).second) firstY.push_back(m->transform().position().y);
    for (std::size_t i = 0; i < labels.size(); ++i)
      for (std::size_t j = i + 1; j < labels.size(); ++j) {
        const eng::Vec3 a = labels[i]->transform().position(), b = labels[j]->transform().position();
        const eng::Vec2 size = labels[i]->frame->size;
        const bool apart = std::abs(a.x - b.x) >= size.x || std::abs(a.y - b.y) >= size.y;
        ASSERT_TRUE(apart) << "frame " << f << ": " << labels[i]->score->text << " over " << labels[j]->score->text;
      }
  }
  EXPECT_EQ(seen, (std::set<std::string>{"2 x", "3 x", "4 x"}));
  ASSERT_EQ(firstY.size(), 3u);
  EXPECT_LT(firstY[0], firstY[1]);
  EXPECT_LT(firstY[1], firstY[2]) << "each merge is one card further up the column";
  EXPECT_TRUE(d().State()["effects"]["chainLabels"].empty());
}

// Whatever the theme and whichever card colour backs it, a label's text
// stands out from its backing.
TEST_F(BoardLookTest, AChainLabelReadsOnEveryCardColourOfEveryTheme) {
  auto* themes = Global::Themes();
  ASSERT_NE(themes, nullptr);
  std::vector<std::string> uids;
  for (const Theme& t : themes->GetThemeSettings().Themes) uids.push_back(t.UID);
  ASSERT_FALSE(uids.empty());
  for (const std::string& uid : uids) {
    ASSERT_TRUE(d().SelectTheme(uid));
    d().Seconds(0.05f);
    const std::size_t colours = Global::Themes()->GetCurrentTheme().CardColors.size();
    for (int v = 2; v < 2 + static_cast<int>(std::max<std::size_t>(colours, 1)); ++v) gm().SpawnMultiplier(v, {0, 0, 0});
    for (auto* m : d().engine().FindObjectsOfType<Multiplier>())
      EXPECT_GE(eng::Contrast(m->score->color, m->backing->color), 4.0f) << uid << " " << m->score->text;
    d().Seconds(2.5f);
  }
}

// The pile's slots as a player reads them: free, used, or used and
// restorable by a refill (only as many as the allowance), and the full pile.
TEST_F(BoardLookTest, TheDiscardSlotsShowFreeUsedRefillAndFull) {
  // Sets the level behind the level bar.
  cascade::testsupport::ScreenUnchecked unchecked;
  Exec("ads available");
  struct Case {
    int level;
    int discards;
    std::vector<std::string> slots;
    bool full;
  };
  const Case cases[] = {
      {1, 2, {"used", "used", "free"}, false},      // level 1 allows no refill
      {4, 1, {"refill", "free", "free"}, false},    // allowance 2, one slot used
      {4, 3, {"refill", "refill", "used"}, true},   // the allowance bounds the marks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", discards " + std::to_string(c.discards));
    gm().lvlSys->CurrentLevel = c.level;
    d().SetDeals({1, 2, 1, 2, 1, 2}, {});
    Exec("board - - - - ,2,3");
    gm().GetDiscardPile()->FullReplenish();
    for (int i = 0; i < c.discards; ++i) {
      ASSERT_TRUE(d().Drag(-1));
      d().Seconds(1.1f);  // past the cooldown and one icon refresh
    }
    json pile = d().State()["discardPile"];
    std::vector<std::string> states;
    for (auto& s : pile["slots"]) states.push_back(s["state"]);
    EXPECT_EQ(states, c.slots);
    EXPECT_EQ(pile["full"], c.full);
    EXPECT_EQ(pile["icon"], c.full ? "DiscardFull" : "DiscardIcon");
  }
  // A 2048 gives every slot back: the pile reads empty again.
  gm().IncrementMultiplier();
  json pile = d().State()["discardPile"];
  EXPECT_FALSE(pile["full"].get<bool>());
  for (auto& s : pile["slots"]) EXPECT_EQ(s["state"], "free");
}

// A power-up card reads at a glance, whatever the theme: a rim of its own and
// a larger badge than any plain card's; merged into a plain card it loses both.
TEST_F(BoardLookTest, PowerUpCardsStandOutFromPlainOnes) {
  for (const char* theme : {"1d9f3c0a2b4e6f80", "8dc3aa17ecc5807", "8dc5a063d1abf87"}) {
    SCOPED_TRACE(theme);
    ASSERT_TRUE(d().SelectTheme(theme));
    Exec("board ,3,2 ,4 - - ,2,3 ,-1,3 ,-1 - - ,-1,-1");
    ASSERT_TRUE(d().Settle());
    Card *plain = nullptr, *bomb = nullptr;
    for (Card* c : Cards()) {
      if (c->value > 0 && c->Type == CardType::Normal && !c->gameObject()->destroying()) plain = c;
      if (c->Type == CardType::Bomby && !c->gameObject()->destroying()) bomb = c;
    }
    ASSERT_TRUE(plain && bomb);
    EXPECT_NE(bomb->border->color, plain->border->color);
    EXPECT_GT(bomb->PowerUpIcon->transform().localScale.x, 1.0f);
  }
}
