// The challenge screens as a player meets them, driven headless and read from
// the screen's draw list: the list, the info panel, the result popup and its
// two ways on, and the HUD of a challenge game.
#include <gtest/gtest.h>

#include <sstream>

#include <map>

#include <ostream>

#include <string>
#include <vector>

#include "board/game_manager.hpp"
#include "challenge_support.hpp"
#include "challenges/challenge_panels.hpp"
#include "platform/backends/headless/headless_backend.hpp"
#include "platform/core/log.hpp"
#include "platform/i18n/localization.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/ui/ui.hpp"
#include "services/number_display.hpp"
#include "popups/popup_manager.hpp"

using namespace cascade;

namespace {

class ChallengeScreens : public testsupport::ChallengeFixture {
 protected:
  const eng::FrameRecord& Screen() {
    auto* headless = dynamic_cast<eng::HeadlessBackend*>(driver_->engine().backend());
    EXPECT_NE(headless, nullptr);
    return headless->Screen(driver_->engine());
  }
  // The text an object shows on screen; empty when it draws none.
  std::string Shown(const std::string& object) {
    const eng::TextOnScreen* t = Screen().TextOf(object);
    return t ? t->text : "";
  }
  ChallengesPanel* List() { return driver_->engine().FindObjectOfType<ChallengesPanel>(true); }
  bool ListOpen() {
    ChallengesPanel* list = List();
    return list && list->gameObject()->activeInHierarchy() && list->m_challanegesOpen;
  }
  ChallengesPopupPanel* Result() {
    auto* popups = driver_->engine().FindObjectOfType<PopupManager>(true);
    return popups ? dynamic_cast<ChallengesPopupPanel*>(popups->OnScreen()) : nullptr;
  }
  // What the list shows of item i: its number, and whether its star is drawn.
  std::pair<std::string, bool> ItemOnScreen(std::size_t i) {
    const eng::Rect2 row = RowRect(i);
    std::string number;
    for (const eng::TextOnScreen& t : Screen().texts)
      if (t.object == "Number" && row.Contains(t.screen.Center())) number = t.text;
    bool star = false;
    for (const eng::DrawItem* s : Screen().Sprites("Star"))
      star = star || (s->object == "Star" && row.Contains(s->screen.Center()));
    return {number, star};
  }
  eng::Rect2 RowRect(std::size_t i) {
    return List()->ChallengeUIItems.at(i)->GetComponent<eng::RectTransform>()->ScreenRect();
  }
  // The rows the list's view shows without scrolling.
  std::size_t RowsInView() {
    const eng::Rect2 view = driver_->engine().Find("ChallengesScroll")->GetComponent<eng::RectTransform>()->ScreenRect();
    std::size_t n = 0;
    while (n < List()->ChallengeUIItems.size() && view.Contains(RowRect(n).min) && view.Contains(RowRect(n).max)) ++n;
    return n;
  }
  // A close control's cross among the interface (the board has crosses of its own).
  bool CloseShown() {
    for (const eng::DrawItem* s : Screen().Sprites("Close"))
      if (s->layer == eng::DrawLayer::Canvas) return true;
    return false;
  }
  // Two 2s and two 4s, ready to merge: 4 then 8 points, 12 in all.
  void TwelvePointsAhead() { ASSERT_TRUE(driver_->SetBoard({",1", ",2", "", ""}, {}, ",1,2", "")); }
};

TEST_F(ChallengeScreens, TheListCountsTheCompletedAndNumbersItsItemsInCatalogueOrder) {
  Driver& d = Launch();
  std::vector<Challenge>& all = Global::Challenges()->challenges;
  ASSERT_GE(all.size(), 4u);
  // Completed out of catalogue order; the menu's start step fills the list.
  Global::Challenges()->completedChallenges = {all[3].UID, all[1].UID};
  ASSERT_TRUE(d.Menu());
  EXPECT_FALSE(ListOpen());
  ASSERT_TRUE(d.TapObject("ChallengesButton"));
  ASSERT_TRUE(ListOpen());
  EXPECT_EQ(Shown("ChallengesUnlockText"), "2/" + std::to_string(all.size()));
  ASSERT_EQ(List()->ChallengeUIItems.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(List()->ChallengeUIItems[i]->Challenge, &all[i]);
  // Each row says what the challenge is: name, kind, goal and reward; a
  // completed one has its star beside its number, not over it.
  ASSERT_GE(RowsInView(), 5u);
  for (std::size_t i = 0; i < RowsInView(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i + 1));
    EXPECT_EQ(ItemOnScreen(i), std::make_pair(std::to_string(i + 1), i == 1 || i == 3));
    const eng::Rect2 row = RowRect(i);
    std::map<std::string, eng::Rect2> parts;
    for (const eng::TextOnScreen& t : Screen().texts)
      if (row.Contains(t.screen.Center())) parts[t.object + ":" + t.text] = t.screen;
    const bool timed = all[i].challengeType == Challenge::ChallengeType::time;
    const std::string kind = eng::Localization::Get().GetTranslation(timed ? "ChallengeTime" : "Score");
    for (const std::string& want : {"Name:" + ChallengeNameText(all[i]), "Kind:" + kind, "Goal:" + ChallengeGoalText(all[i]),
                                    "Reward:+" + std::to_string(all[i].diamondsOnComplete)})
      EXPECT_TRUE(parts.count(want)) << want;
    for (const eng::DrawItem* s : Screen().Sprites("Star")) {
      if (s->object == "Star" && row.Contains(s->screen.Center())) {
        EXPECT_EQ(eng::Rect2::OverlapArea(s->screen, parts["Number:" + std::to_string(i + 1)]), 0);
      }
    }
  }

  // A pick shows that challenge's details; the start button is the way in.
  ASSERT_TRUE(d.TapObject(List()->ChallengeUIItems[3]->gameObject()->name));
  EXPECT_EQ(Shown("ChallengeInfoTitle"), "Challenge 4");
  EXPECT_EQ(Shown("ChallengeInfoGoal"), ChallengeGoalText(all[3]));
  EXPECT_EQ(Shown("ChallengeInfoText"), eng::Localization::Get().GetTranslation(all[3].challengeText));
  ASSERT_TRUE(d.TapObject("ChallengeInfoClose"));
  EXPECT_EQ(Shown("ChallengeInfoTitle"), "");
  ASSERT_TRUE(d.TapObject("ChallengesClose"));
  EXPECT_FALSE(ListOpen());
}

TEST_F(ChallengeScreens, AWinGoesOnToTheNextChallengeAndTheListShowsItsStar) {
  Driver& d = Launch();
  const Challenge& c = Shape(Score(12, 40));
  eng::LogCapture log;
  ASSERT_TRUE(d.StartChallenge(c.UID));
  // The driver went through the list, as a player does.
  EXPECT_TRUE(log.Contains("START: ChallengesPanel"));
  EXPECT_FALSE(log.Contains("starting it directly"));
  TwelvePointsAhead();
  ASSERT_TRUE(d.Drag(0));
  ASSERT_TRUE(d.Drag(1));
  d.Settle();

  ASSERT_NE(Result(), nullptr);
  EXPECT_TRUE(Result()->challengeCompleted);
  EXPECT_EQ(Shown("ChallengeResultCompletedText"), "Challenge complete!");
  EXPECT_EQ(Shown("ChallengeResultFailedText"), "");
  EXPECT_EQ(Shown("ChallengeResultScore"), "12 / 12");
  EXPECT_EQ(Shown("Caption"), "NEXT");
  EXPECT_FALSE(CloseShown()) << "a win has only the way on";
  // For the keys and the pad too: it opens focused, and the back key takes it.
  EXPECT_EQ(d.State()["focus"]["control"], "ChallengeResultAction");

  // NEXT is the next challenge of the list, started.
  std::ostringstream ignored;
  ASSERT_TRUE(d.Exec("key escape", ignored));
  EXPECT_FALSE(d.engine().quitRequested());
  d.Settle();
  EXPECT_EQ(d.engine().activeSceneName(), "2_Game_Phone");
  EXPECT_TRUE(Global::IsGameModeChallenge());
  const auto& all = Global::Challenges()->GetAllChallenges();
  ASSERT_GE(all.size(), 2u);
  ASSERT_NE(Global::Challenges()->GetCurrentChallenge(), nullptr);
  EXPECT_EQ(Global::Challenges()->GetCurrentChallenge()->UID, all[1].UID);
  ASSERT_TRUE(d.Menu());
  ASSERT_TRUE(d.TapObject("ChallengesButton"));
  ASSERT_TRUE(ListOpen());
  EXPECT_EQ(Shown("ChallengesUnlockText"), "1/" + std::to_string(Global::Challenges()->challenges.size()));
  EXPECT_EQ(ItemOnScreen(0), std::make_pair(std::string("1"), true));
  EXPECT_EQ(ItemOnScreen(1), std::make_pair(std::string("2"), false));
}

TEST_F(ChallengeScreens, ALossRetriesWithAFreshBudgetAndClockOrLeavesForTheMenu) {
  Driver& d = Launch();
  ASSERT_TRUE(Start(Timed(3, 30)));
  const Challenge& c = Shaped();
  ASSERT_TRUE(d.Drag(0));
  ASSERT_TRUE(d.Drag(1));
  d.Settle();
  d.Seconds(4);

  ASSERT_NE(Result(), nullptr);
  EXPECT_FALSE(Result()->challengeCompleted);
  EXPECT_EQ(Shown("ChallengeResultCompletedText"), "");
  EXPECT_EQ(Shown("ChallengeResultFailedText"), "Not this time");
  EXPECT_EQ(Shown("Caption"), "RETRY");
  EXPECT_TRUE(CloseShown());
  EXPECT_LT(c.TurnsRemaining(), 28);

  ASSERT_TRUE(d.TapObject("ChallengeResultAction"));
  d.Settle();
  EXPECT_EQ(d.engine().activeSceneName(), "2_Game_Phone");
  EXPECT_EQ(Global::Challenges()->GetCurrentChallenge(), &c);
  EXPECT_EQ(Result(), nullptr);
  EXPECT_EQ(d.State()["score"], 0);
  // The two cards on the deck are all that is dealt of the new budget.
  EXPECT_EQ(c.TurnsRemaining(), 28);
  EXPECT_EQ(Shown("CardsCount"), "28");
  EXPECT_GT(c.timer, 1.5f);
  EXPECT_EQ(Shown("TimerText"), ToDisplay(c.timer));

  // Out of time again; this time the close control, and the list stays shut.
  d.Seconds(4);
  ASSERT_NE(Result(), nullptr);
  ASSERT_TRUE(d.ClosePopup());
  d.Settle();
  EXPECT_EQ(d.engine().activeSceneName(), "1_Main_Menu");
  EXPECT_FALSE(ListOpen());
}

// What the top of the HUD shows in each kind of game.
struct HudCase {
  const char* name;
  bool challenge, timed;
};
// Names the case in test listings rather than its bytes.
void PrintTo(const HudCase& c, std::ostream* os) { *os << c.name; }

class ChallengeHud : public ChallengeScreens, public ::testing::WithParamInterface<HudCase> {};

TEST_P(ChallengeHud, ShowsTheCountersTheGameHas) {
  const HudCase& k = GetParam();
  Driver& d = Launch();
  Challenge shape = Score(5000, 40);
  if (k.timed) {
    shape.challengeType = Challenge::ChallengeType::time;
    shape.challengeTime = 60;
  }
  const Challenge& c = Shape(shape);
  ASSERT_TRUE(k.challenge ? d.StartChallenge(c.UID) : d.Start());
  d.Seconds(0.5f);
  EXPECT_EQ(Shown("CardsCount"), k.challenge ? "38" : "");
  EXPECT_EQ(Shown("TimerText"), k.timed ? ToDisplay(c.timer) : "");
  EXPECT_EQ(Shown("Best").empty(), k.challenge);
  // The challenge's bar, with its goal, stands where the level bar would.
  EXPECT_EQ(Shown("ChallengeProgressGoal"), k.challenge ? "5000" : "");
  bool levelBadges = false;
  for (const eng::TextOnScreen& t : Screen().texts)
    levelBadges = levelBadges || (t.object == "Number" && t.layer == eng::DrawLayer::Canvas);
  EXPECT_EQ(levelBadges, !k.challenge);
  if (!k.challenge) return;
  TwelvePointsAhead();
  ASSERT_TRUE(d.Drag(0));
  d.Settle();
  d.Seconds(2);
  auto* bar = d.engine().Find("ChallengeProgressBar")->GetComponent<eng::Slider>();
  EXPECT_NEAR(bar->value(), 4.0f / 5000, 1e-4f);
  // Alone the cards counter takes the middle of its row; beside the clock, its side.
  const float middle = Screen().screenSize.x / 2, x = Screen().TextOf("CardsCount")->screen.Center().x;
  if (k.timed)
    EXPECT_LT(x, middle - 50);
  else
    EXPECT_NEAR(x, middle, 2);
}

INSTANTIATE_TEST_SUITE_P(Games, ChallengeHud,
                         ::testing::Values(HudCase{"regular", false, false}, HudCase{"score", true, false},
                                           HudCase{"time", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChallengeScreens, ThePauseMenuOpensTheListAndAChallengeStartsFromIt) {
  Driver& d = Launch();
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(d.TapObject("PauseButton"));
  ASSERT_TRUE(d.TapObject("ChallengesButton"));
  ASSERT_TRUE(ListOpen());
  EXPECT_EQ(Shown("ChallengesUnlockText"), "0/" + std::to_string(Global::Challenges()->challenges.size()));
  // Closed, it leaves the pause menu as it was.
  ASSERT_TRUE(d.TapObject("ChallengesClose"));
  EXPECT_FALSE(ListOpen());
  EXPECT_TRUE(d.engine().Find("MenuPanel")->activeInHierarchy());

  ASSERT_TRUE(d.TapObject("ChallengesButton"));
  const Challenge& second = Global::Challenges()->challenges.at(1);
  ASSERT_TRUE(d.TapObject(List()->ChallengeUIItems.at(1)->gameObject()->name));
  ASSERT_TRUE(d.TapObject("ChallengeInfoStart"));
  d.Frames(2);
  d.Settle();
  EXPECT_TRUE(Global::IsGameModeChallenge());
  EXPECT_EQ(Global::Challenges()->GetCurrentChallenge(), &second);
  EXPECT_EQ(Shown("CardsCount"), std::to_string(second.maxSpawnCount - 2));
  EXPECT_TRUE(d.State()["saveFiles"]["MainSave"]) << "the regular game was kept";
}

}  // namespace
