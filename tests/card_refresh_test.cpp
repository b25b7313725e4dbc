// The card refresh button as a player meets it: the stock of one per game,
// the re-roll, the advert offer when the stock is empty, the level-up refill,
// the first press's tutorial, and its absence from challenges.
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/global.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "platform/render/camera.hpp"
#include "platform/services/publisher.hpp"
#include "progression/card_refresh.hpp"
#include "progression/discard_button.hpp"
#include "ui/gui_man.hpp"
#include "ui/tutorial_manager.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

// The default theme's button colours.
constexpr const char* kActive = "4CC38AFF";
constexpr const char* kInactive = "3A4660FF";
constexpr const char* kAdvert = "F2A541FF";

// Adverts that are on offer or not, and answer as a test needs.
class FakeAdverts : public eng::LocalPublisher {
 public:
  enum class Answer { Later, ClosesEarly, Throws };
  bool available = true;
  Answer answer = Answer::Later;
  int requests = 0;
  std::function<void(bool)> pending;

  bool IsRewardedVideoAvailable() override { return available; }
  bool InternetReachable() override { return available; }
  void ShowRewardedVideo(std::function<void(bool)> done) override {
    ++requests;
    if (answer == Answer::Throws) throw std::runtime_error("no fill");
    if (answer == Answer::ClosesEarly) return done(false);
    pending = std::move(done);
  }
};

class CardRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fake = std::make_unique<FakeAdverts>();
    ads = fake.get();
    ads->available = false;
    eng::PublisherSdk::Set(std::move(fake));
    d = std::make_unique<Driver>(temp_.path(), 5);
  }
  void TearDown() override {
    d.reset();
    eng::PublisherSdk::Reset();
  }

  json Refresh() { return d->State()["refresh"]; }
  std::vector<int> DeckValues() {
    std::vector<int> values;
    const json state = d->State();
    for (auto& c : state["decks"][0]["cards"]) values.push_back(c["value"]);
    return values;
  }
  bool Press() { return d->TapObject("CardRefresh"); }
  // A press, closing the tutorial the first one brings.
  void PressPastTutorial() {
    ASSERT_TRUE(Press());
    if (d->PopupOnScreen()) {
      ASSERT_TRUE(d->ClosePopup());
    }
  }
  // Spends the one refresh of the game.
  void Spend() {
    PressPastTutorial();
    ASSERT_EQ(Refresh()["refreshAvailable"], 0);
  }
  // Long enough for the app root's advert poll and the button's display refresh.
  void AfterDisplayRefresh() { d->Seconds(1.05f); }
  bool HasLog(const json& state, const std::string& line) {
    for (auto& l : state["log"])
      if (l.get<std::string>().find(line) != std::string::npos) return true;
    return false;
  }

  testsupport::QuietLog quiet_;
  testsupport::TempDir temp_{"cascade-refresh"};
  FakeAdverts* ads = nullptr;
  std::unique_ptr<Driver> d;
};

}  // namespace

TEST_F(CardRefreshTest, TheFirstPressReRollsTheDeckEmptiesTheStockAndQueuesItsTutorialOnce) {
  ASSERT_TRUE(d->Start());
  EXPECT_EQ(Refresh(), (json{{"hidden", false},
                             {"refreshAvailable", 1},
                             {"canWatchAdVideo", false},
                             {"icon", "Refresh"},
                             {"count", "1"},
                             {"background", kActive}}));
  ASSERT_TRUE(d->SetBoard({"", "", "", ""}, {}, ",6,6", ",1,-1"));
  ASSERT_FALSE(TutorialManager::CardRefreshSeen());

  ASSERT_TRUE(Press());
  json s = d->State();
  EXPECT_NE(s["decks"][0]["cards"][0]["value"], 6);
  EXPECT_NE(s["decks"][0]["cards"][1]["value"], 6);
  EXPECT_EQ(s["decks"][0]["cards"][0]["type"], "Wild") << "a re-roll keeps the card's type";
  EXPECT_EQ(s["refresh"]["count"], "0");
  EXPECT_EQ(s["refresh"]["background"], kInactive);
  EXPECT_EQ(s["popups"]["onScreen"]["tutorial"], "CardRefresh");
  EXPECT_TRUE(TutorialManager::CardRefreshSeen());

  // Empty, with no advert on offer: a press does nothing at all.
  ASSERT_TRUE(d->ClosePopup());
  const std::vector<int> dealt = DeckValues();
  ASSERT_TRUE(Press());
  EXPECT_EQ(DeckValues(), dealt);
  EXPECT_EQ(ads->requests, 0);

  // The next game starts with one again, and its first press has no tutorial.
  ASSERT_TRUE(d->Start());
  EXPECT_EQ(Refresh()["refreshAvailable"], 1);
  ASSERT_TRUE(Press());
  s = d->State();
  EXPECT_EQ(s["refresh"]["refreshAvailable"], 0);
  EXPECT_TRUE(s["popups"]["onScreen"].is_null());
  EXPECT_TRUE(s["popups"]["pending"].empty());
}

TEST_F(CardRefreshTest, AnEmptyStockOffersTheAdvertOnlyWhileOneIsAvailable) {
  struct Case {
    bool available;
    json icon, count;
    const char* background;
  };
  for (const Case& c : {Case{false, "Refresh", "0", kInactive}, Case{true, "Advert", nullptr, kAdvert}}) {
    SCOPED_TRACE(c.available);
    ads->available = c.available;
    ASSERT_TRUE(d->Start());
    Spend();
    AfterDisplayRefresh();
    json r = Refresh();
    EXPECT_EQ(r["icon"], c.icon);
    EXPECT_EQ(r["count"], c.count);
    EXPECT_EQ(r["background"], c.background);
    EXPECT_EQ(r["canWatchAdVideo"], c.available);
  }
}

TEST_F(CardRefreshTest, ALevelUpRefillsAnEmptyStockToOneAndLeavesOneAsItIs) {
  ASSERT_TRUE(d->Start());
  Spend();
  auto levelUp = [&] {
    json s = d->State();
    const int level = s["level"];
    ASSERT_TRUE(d->AddExperience(s["nextLevelXP"].get<double>() - s["experience"].get<double>() + 1));
    ASSERT_EQ(d->State()["level"], level + 1);
  };
  levelUp();
  EXPECT_EQ(Refresh()["refreshAvailable"], 1);
  AfterDisplayRefresh();
  EXPECT_EQ(Refresh()["count"], "1") << "the display follows at its next refresh";
  EXPECT_EQ(Refresh()["background"], kActive);
  levelUp();
  EXPECT_EQ(Refresh()["refreshAvailable"], 1);
}

TEST_F(CardRefreshTest, AnAdvertWatchedToTheEndGivesOneShownAtTheNextDisplayRefresh) {
  ads->available = true;
  ASSERT_TRUE(d->Start());
  Spend();
  AfterDisplayRefresh();
  ASSERT_EQ(Refresh()["icon"], "Advert");
  const std::vector<int> dealt = DeckValues();

  ASSERT_TRUE(Press());
  ASSERT_EQ(ads->requests, 1);
  ASSERT_TRUE(ads->pending);
  EXPECT_EQ(DeckValues(), dealt) << "an advert gives a refresh, it does not spend one";
  ads->pending(true);
  EXPECT_EQ(Refresh()["refreshAvailable"], 1);
  EXPECT_EQ(Refresh()["icon"], "Advert") << "not before the display refreshes";
  AfterDisplayRefresh();
  json r = Refresh();
  EXPECT_EQ(r["icon"], "Refresh");
  EXPECT_EQ(r["count"], "1");
  EXPECT_EQ(r["background"], kActive);

  // The refresh it gave works like the first.
  ASSERT_TRUE(Press());

  EXPECT_NE(DeckValues(), dealt);
  EXPECT_EQ(Refresh()["refreshAvailable"], 0);
}

TEST_F(CardRefreshTest, AnAdvertClosedEarlyOrFailingLeavesTheStockEmpty) {
  struct Case {
    FakeAdverts::Answer answer;
    const char* log;
    json icon;  // straight after the press, before the display refreshes
  };
  for (const Case& c : {Case{FakeAdverts::Answer::ClosesEarly, "info: Player closed the Undo RV before it was completed",
                             "Advert"},
                        Case{FakeAdverts::Answer::Throws, "error: Error : no fill", "Refresh"}}) {
    SCOPED_TRACE(c.log);
    ads->available = true;
    ads->answer = c.answer;
    ASSERT_TRUE(d->Start());
    Spend();
    AfterDisplayRefresh();
    ASSERT_EQ(Refresh()["icon"], "Advert");

    ASSERT_TRUE(Press());
    json s = d->State();
    EXPECT_TRUE(HasLog(s, c.log));
    EXPECT_EQ(s["refresh"]["refreshAvailable"], 0);
    AfterDisplayRefresh();
    EXPECT_EQ(Refresh()["refreshAvailable"], 0);
    EXPECT_EQ(Refresh()["icon"], "Advert") << "still on offer";

    // Within the press's own frame: the display refresh may fall in a tap's.
    d->engine().FindObjectOfType<CardRefresh>()->OnRefreshClick();
    EXPECT_EQ(Refresh()["icon"], c.icon);
  }
}

TEST_F(CardRefreshTest, AChallengeHasNoButtonToPress) {
  ASSERT_TRUE(d->StartChallenge("8dd5a3c41b2e000"));
  json before = d->State();
  EXPECT_EQ(before["refresh"]["hidden"], true);
  EXPECT_TRUE(before["refresh"]["icon"].is_null());
  EXPECT_FALSE(Press()) << "the driver finds no such control on screen";
  // A finger where the button stands in a regular game.
  eng::Vec3 at = eng::Camera::main()->WorldToScreenPoint(d->game()->m_cardRefresh->transform().position());
  eng::HeadlessBackend::TouchDown(d->engine(), {at.x, at.y});
  d->Frames(1);
  eng::HeadlessBackend::TouchUp(d->engine(), {at.x, at.y});
  d->Frames(1);
  json after = d->State();
  EXPECT_EQ(after["decks"], before["decks"]);
  EXPECT_EQ(after["refresh"]["refreshAvailable"], 1);
  EXPECT_FALSE(HasLog(after, "CardRefresh found"));
  EXPECT_FALSE(TutorialManager::CardRefreshSeen());
}

// A full board where only the front card's value had somewhere to go.
TEST_F(CardRefreshTest, ARefreshThatLeavesTheFrontCardNowhereToGoOffersTheSecondChance) {
  ASSERT_TRUE(d->Start());
  const std::string full = ",9,10,9,10,9,10,9,10,9,10", fits = ",9,10,9,10,9,10,9,10,9,5";
  ASSERT_TRUE(d->SetBoard({fits, full, full, full}, {}, ",5,6", ""));
  ASSERT_FALSE(d->game()->IsDeadEnd);

  PressPastTutorial();
  json s = d->State();
  ASSERT_NE(s["decks"][0]["cards"][0]["value"], 5);
  EXPECT_TRUE(s["IsDeadEnd"]);
  auto* hud = d->engine().FindObjectOfType<GUIMan>(true);
  ASSERT_TRUE(hud && hud->buySecondChanceContainer);
  EXPECT_TRUE(hud->buySecondChanceContainer->activeInHierarchy());
}

// With a pile that takes the front card on a tap, the deck keeps the gone
// card in its list: a refresh re-rolls only the card still there.
TEST_F(CardRefreshTest, ARefreshAfterATapOnThePilePassesOverTheDiscardedCard) {
  ASSERT_TRUE(d->Start());
  ASSERT_TRUE(d->SetBoard({"", "", "", ""}, {}, ",6,6", ""));
  auto* pile = d->engine().FindObjectOfType<DiscardButton>();
  ASSERT_TRUE(pile);
  pile->clickable = true;
  ASSERT_TRUE(d->TapObject("Discard Pile"));
  ASSERT_EQ(d->State()["discard"], 1);
  ASSERT_EQ(DeckValues(), (std::vector<int>{6}));

  PressPastTutorial();
  std::vector<int> left = DeckValues();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0], 6);
  EXPECT_EQ(Refresh()["refreshAvailable"], 0);

  // The same within one frame, before the discarded card is gone for good.
  ASSERT_TRUE(d->Start());
  ASSERT_TRUE(d->SetBoard({"", "", "", ""}, {}, ",6,6", ""));
  pile = d->engine().FindObjectOfType<DiscardButton>();
  Deck& deck = *d->game()->GetDecks()[0];
  Card* front = deck.cards.front().get();
  Card* behind = deck.cards.back().get();
  ASSERT_TRUE(pile->Discard(front->transform()));
  d->engine().FindObjectOfType<CardRefresh>()->OnRefreshClick();
  EXPECT_EQ(front->value, 6) << "a card on its way out is not dealt again";
  EXPECT_NE(behind->value, 6);
}
