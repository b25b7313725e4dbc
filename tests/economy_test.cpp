// What diamonds earn and buy, played through the driver: a challenge's reward
// paid once, the shop's themes bought at their price, and the game as it
// first was when the scene data turns the economy off.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "challenge_support.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/ui.hpp"
#include "progression/currency_manager.hpp"
#include "progression/level_system.hpp"
#include "themes/theme_panels.hpp"
#include "themes/theme_selector.hpp"
#include "ui/gui_man.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

constexpr const char* kCredits = "twenty48Credits";
constexpr const char* kNeon = "8dca431df957507";  // the catalogue's theme for sale

// Each test calls Launch first: the helpers reach through driver_ and the Global objects, which
// need a running game.
class Economy : public testsupport::ChallengeFixture {
 protected:
  json Currency() { return driver_->State()["currency"]; }
  const Theme& Neon() {
    const Theme* t = Global::Themes()->GetTheme(kNeon);
    EXPECT_NE(t, nullptr);
    return *t;
  }
  // Opens the panel through the HUD and runs two frames before handing it back, so callers read
  // its texts and buttons after it has updated. The panel stays the HUD's own.
  ThemeLockedPanel& ShowLocked(const Theme& theme) {
    Global::Hud()->DisplayThemeLockedPanel(theme);
    driver_->Frames(2);
    return *Global::Hud()->ThemeLockedPanel;
  }
};

TEST_F(Economy, AChallengePaysItsDiamondsTheFirstTimeItIsWonOnly) {
  Driver& d = Launch();
  eng::PlayerPrefs::SetInt(kCredits, 10);
  Challenge shape = Score(4, 40);
  shape.diamondsOnComplete = 30;
  const Challenge& c = Shape(shape);
  // The first win takes the balance from 10 to 40; the second must leave it at 40 and keep the
  // counter hidden.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(d.StartChallenge(c.UID));
    // Card values are powers of two, so 1 is a 2: dropping the deck's first card on column 0
    // merges two 2s into a 4. A type of -1 is a Normal card.
    ASSERT_TRUE(d.SetBoard({",1", "", "", ""}, {",-1", "", "", ""}, ",1,2", ",-1,-1"));
    ASSERT_TRUE(d.Drag(0));
    d.Settle();
    d.Seconds(1.5f);
    json s = d.State();
    EXPECT_EQ(s["currency"]["balance"], 40);
    EXPECT_EQ(s["currency"]["gameCounter"]["text"], "40") << "the counter counts the reward in";
    EXPECT_EQ(s["currency"]["gameCounter"]["visible"], run == 0) << "a challenge shows its counter for a reward";
  }
  // The balance and the record are one write: the next launch has both.
  ASSERT_TRUE(d.Relaunch());
  EXPECT_EQ(eng::PlayerPrefs::GetInt(kCredits), 40);
  // Two wins of the same challenge count as one.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("CompletedChallenges", 0), 1);
}

TEST_F(Economy, TheShopSellsAThemeAtItsPriceAndRefusesWhatTheBalanceCannotPay) {
  Driver& d = Launch();
  const int price = Neon().UnlockRequirement.price;
  ASSERT_GT(price, 0);
  struct Case {
    int balance;
    bool bought;
  };
  // The refused case runs first because a bought theme stays unlocked. One balance is a single
  // diamond short; the other leaves 7 after the purchase.
  for (const Case& k : {Case{price - 1, false}, Case{price + 7, true}}) {
    SCOPED_TRACE(k.balance);
    eng::PlayerPrefs::SetInt(kCredits, k.balance);
    ASSERT_TRUE(d.Start());
    ThemeLockedPanel& panel = ShowLocked(Neon());
    ASSERT_TRUE(panel.BuyButton && panel.BuyButton->gameObject()->activeInHierarchy());
    EXPECT_EQ(panel.BuyPrice->text, std::to_string(price));
    EXPECT_EQ(panel.BuyButton->interactable, k.bought);
    // Only the figure before the first space is compared. It stops at the price: with a price of
    // 100, a balance of 107 still reads 100.
    EXPECT_EQ(panel.UnlockProgress->text.substr(0, panel.UnlockProgress->text.find(' ')),
              std::to_string(std::min(k.balance, price)))
        << "the bar is the balance on its way to the price";
    // The tap has to be delivered in both cases, so the refusal is checked on a real tap and not
    // on a missing button.
    ASSERT_TRUE(d.TapObject("ThemeLockedBuy"));
    d.Frames(3);
    EXPECT_EQ(Global::Themes()->ThemeUnlocked(Neon()), k.bought);
    EXPECT_EQ(eng::PlayerPrefs::GetInt(kCredits), k.bought ? 7 : k.balance);
  }
  // Bought, it is the player's after a relaunch, its unlock shown once.
  ASSERT_TRUE(d.Relaunch());
  EXPECT_TRUE(Global::Themes()->ThemeUnlocked(Neon()));
  EXPECT_EQ(Currency()["balance"], 7);
}

TEST_F(Economy, DiamondCardsAreDealtFromTheirLevelOnOnlyWhileDiamondsBuy) {
  Driver& d = Launch();
  ASSERT_TRUE(d.Start());
  LevelSystem& lvl = *d.game()->lvlSys;
  const std::size_t diamond = *PowerUpIndex(CardType::Diamond);
  // Counts Diamonds over 400 draws. The points are set afresh before each draw, with Diamond far
  // ahead and all others at zero, so the level and the economy flag decide the outcome.
  auto dealtIn = [&](int level, bool economy) {
    Global::Currency()->economy = economy;
    lvl.CurrentLevel = level;
    int diamonds = 0;
    for (int i = 0; i < 400; ++i) {
      PowerUpPoints points{};
      points[diamond] = 1 << 30;
      lvl.SetPowerupPoints(points);
      diamonds += lvl.GetCardTypeToSpawn() == CardType::Diamond ? 1 : 0;
    }
    return diamonds;
  };
  EXPECT_EQ(dealtIn(lvl.PowerUps[diamond].unlockLevel - 1, true), 0);
  // The unlock level itself already deals Diamonds. Asking for more than zero, not 400, leaves
  // room for other cards.
  EXPECT_GT(dealtIn(lvl.PowerUps[diamond].unlockLevel, true), 0);
  EXPECT_EQ(dealtIn(lvl.PowerUps[diamond].unlockLevel, false), 0) << "as the game first had it: never dealt";
}

TEST_F(Economy, TurnedOffNeitherAChallengeRewardNorTheShopExists) {
  Driver& d = Launch();
  eng::PlayerPrefs::SetInt(kCredits, 1000);
  Challenge shape = Score(4, 40);
  shape.diamondsOnComplete = 30;
  ASSERT_TRUE(Start(shape));
  auto* currency = Global::Currency();
  ASSERT_NE(currency, nullptr);
  // Switched off after the start but before the winning drop, which would otherwise raise 1000 to
  // 1030.
  currency->economy = false;
  ASSERT_TRUE(d.SetBoard({",1", "", "", ""}, {",-1", "", "", ""}, ",1,2", ",-1,-1"));
  ASSERT_TRUE(d.Drag(0));
  d.Settle();
  EXPECT_EQ(eng::PlayerPrefs::GetInt(kCredits), 1000);
  ThemeLockedPanel& panel = ShowLocked(Neon());
  // activeSelf reads the button's own flag, so a hidden parent cannot make this pass.
  EXPECT_FALSE(panel.BuyButton->gameObject()->activeSelf());
}

}  // namespace
