// The one-time tutorials as a new player meets them: the first game's, with
// its hand over the real card and column, the two theme tutorials, the card
// refresh tutorial, each once per install and in the popup queue's order.
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <memory>
#include <string>

#include "app/global.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "platform/render/camera.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/ui.hpp"
#include "themes/theme_selector.hpp"
#include "popups/popup_manager.hpp"
#include "ui/tutorial_manager.hpp"
#include "ui/tutorial_panel.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

constexpr const char* kSolitaireClassic = "8dc4057ae5a0207";

class TutorialTest : public ::testing::Test {
 protected:
  void SetUp() override { d = std::make_unique<Driver>(temp_.path(), 3); }
  json OnScreen() { return d->State()["popups"]["onScreen"]; }
  json Pending() { return d->State()["popups"]["pending"]; }
  InteractiveTutorialPanel& panel() { return *d->engine().FindObjectOfType<InteractiveTutorialPanel>(true); }
  TutorialManager& manager() { return *d->engine().FindObjectOfType<TutorialManager>(true); }
  // Where the hand's fingertip is on screen now.
  eng::Vec2 Fingertip() {
    auto& p = panel();
    eng::Rect2 r = p.HandImage->rectTransform()->ScreenRect();
    eng::Vec2 size = r.max - r.min;
    return r.Center() + eng::Vec2{p.handTip.x * size.x, p.handTip.y * size.y};
  }
  static eng::Vec2 Screen(eng::Vec3 world) {
    eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }

  testsupport::QuietLog quiet_;
  testsupport::TempDir temp_{"cascade-tutorial"};
  std::unique_ptr<Driver> d;
};

}  // namespace

TEST_F(TutorialTest, TheFirstGameShowsItsTutorialOnceEvenWhenNeverClosed) {
  ASSERT_TRUE(d->Start(/*keepFirstTutorial=*/true));
  EXPECT_EQ(OnScreen(), (json{{"name", "TutorialPopup"},
                              {"type", "InteractiveTutorial"},
                              {"tutorial", "FirstGame"},
                              {"term", "OneCardTutorial"},
                              {"hand", true}}));
  EXPECT_TRUE(TutorialManager::TutorialSeen()) << "remembered when asked for, not when closed";
  EXPECT_TRUE(d->game()->BlockInput);

  // The hand rests on the front card (the one a player plays, not the waiting
  // one in the deck's own place), then drags it to the column it fits: on an
  // empty board, the first.
  GameManager& gm = *d->game();
  ASSERT_TRUE(d->Settle());
  const eng::Vec2 card = Screen(gm.GetDecks()[0]->cards.front()->transform().position());
  ASSERT_GT((card - Screen(gm.GetDecks()[0]->transform().position())).Length(), 100);
  const eng::Vec2 column = Screen(gm.slots[0]->transform().position());
  const float period = panel().handPeriod;
  auto near = [](eng::Vec2 a, eng::Vec2 b) { return (a - b).Length() < 12; };
  bool onCard = false, onColumn = false, between = false;
  for (float t = 0; t < period; t += 1.0f / 60) {
    d->Seconds(1.0f / 60);
    eng::Vec2 tip = Fingertip();
    onCard = onCard || near(tip, card);
    onColumn = onColumn || near(tip, column);
    between = between || (tip.y > card.y + 100 && tip.y < column.y - 100);
  }
  EXPECT_TRUE(onCard && between && onColumn);

  // A touch anywhere puts it away; the board does not take that touch.
  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Settle());
  EXPECT_TRUE(d->State()["columns"][0]["cards"].empty());
  EXPECT_TRUE(OnScreen().is_null());
  ASSERT_TRUE(d->Start(/*keepFirstTutorial=*/true));
  EXPECT_TRUE(OnScreen().is_null()) << "the next game has none";

  // A new install quits with it still on screen: the next launch has none.
  d.reset();
  d = std::make_unique<Driver>(temp_ / "second", 3);
  ASSERT_TRUE(d->Start(true));
  ASSERT_EQ(OnScreen()["tutorial"], "FirstGame");
  ASSERT_TRUE(d->Relaunch(3));
  EXPECT_TRUE(OnScreen().is_null());
  EXPECT_TRUE(Pending().empty());
  ASSERT_TRUE(d->Drag(0));
  ASSERT_TRUE(d->Settle());
  EXPECT_EQ(d->State()["columns"][0]["cards"].size(), 1u);
}

TEST_F(TutorialTest, AFirstChallengeGameShowsItToo) {
  ASSERT_TRUE(d->StartChallenge("8dd5a3c41b2e000", /*keepFirstTutorial=*/true));
  EXPECT_EQ(OnScreen()["tutorial"], "FirstGame");
  ASSERT_TRUE(d->ClosePopup());
  EXPECT_FALSE(d->game()->BlockInput);
}

// Starting a game with the classic solitaire theme chosen: its tutorial comes
// shortly after the first game's, each with its own text, in the theme's colours.
TEST_F(TutorialTest, ATutorialThemeChosenBeforeTheGameQueuesBehindTheFirstGamesOwn) {
  eng::PlayerPrefs::SetString("Theme", kSolitaireClassic);
  ASSERT_TRUE(d->Start(/*keepFirstTutorial=*/true));
  d->Seconds(0.1f);
  EXPECT_EQ(Pending(), (json{"InteractiveTutorial", "InteractiveTutorial"}));
  EXPECT_EQ(OnScreen()["term"], "OneCardTutorial") << "the second request does not take over the first's text";
  ASSERT_TRUE(d->ClosePopup());
  EXPECT_EQ(OnScreen()["tutorial"], "ClassicSolitaire");
  EXPECT_EQ(OnScreen()["term"], "ClassicSolitaire");
  EXPECT_EQ(OnScreen()["hand"], false);
  const Theme& theme = Global::Themes()->GetCurrentTheme();
  EXPECT_EQ(manager().backgroundImage->color, theme.PrimaryColor);
  for (eng::Graphic* g : {static_cast<eng::Graphic*>(manager().border.get()),
                          static_cast<eng::Graphic*>(manager().tutorialText.get()),
                          static_cast<eng::Graphic*>(manager().closeButtonBG.get())})
    EXPECT_EQ(g->color, theme.SecondaryColor);
  ASSERT_TRUE(d->ClosePopup());
  EXPECT_TRUE(OnScreen().is_null());

  // Chosen again, or at the next start: never again.
  ASSERT_TRUE(d->SelectTheme(kSolitaireClassic));
  ASSERT_TRUE(d->Relaunch(3));
  EXPECT_TRUE(Pending().empty());
}

TEST_F(TutorialTest, ThemeTutorialsFollowTheTrimmedNameExactly) {
  ASSERT_TRUE(d->Start());
  const struct {
    const char* name;
    const char* tutorial;  // null: none
  } cases[] = {
      {"halloween", nullptr}, {" Halloweens", nullptr}, {"Classic Solitaire", nullptr},
      {"Halloween ", "Halloween"}, {"\tSolitaireClassic\n", "ClassicSolitaire"},
      {"Halloween", nullptr},  // asked for once already
  };
  Theme theme = Global::Themes()->GetCurrentTheme();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    theme.ThemeName = c.name;
    manager().OnThemeSet(theme);
    json shown = OnScreen();
    if (!c.tutorial) {
      EXPECT_TRUE(shown.is_null());
      continue;
    }
    EXPECT_EQ(shown["tutorial"], c.tutorial);
    ASSERT_TRUE(d->ClosePopup());
  }
  EXPECT_TRUE(TutorialManager::HalloweenSeen());
  EXPECT_TRUE(TutorialManager::ClassicSolitaireSeen());
}

// The card refresh button's first press asks for its tutorial; it waits
// behind a level-up and a power-up introduction, whatever the order asked.
TEST_F(TutorialTest, TheCardRefreshTutorialWaitsItsTurnInTheQueue) {
  ASSERT_TRUE(d->Start());
  ASSERT_FALSE(TutorialManager::CardRefreshSeen());
  auto* popups = d->engine().FindObjectOfType<PopupManager>(true);
  popups->ShowPowerupPanel(CardType::Wild);
  manager().ShowCardRefreshTutorial();
  EXPECT_TRUE(TutorialManager::CardRefreshSeen());
  popups->ShowLevelUpPanel(CardType::Undo, false);
  std::vector<std::string> order;
  while (!OnScreen().is_null()) {
    json s = OnScreen();
    order.push_back(s["type"].get<std::string>() + (s.contains("term") ? " " + s["term"].get<std::string>() : ""));
    ASSERT_TRUE(d->ClosePopup());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"PowerUP", "LevelUp", "InteractiveTutorial CardRefreshPopup"}));
}
