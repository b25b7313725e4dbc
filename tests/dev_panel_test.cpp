// The developer panel as a developer uses it, through the headless driver:
// its fields and their stored list, the theme colours, the test boards and
// the forced cards, and that a build without --dev has none of it.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "test_support.hpp"

#include "devtools/driver.hpp"
#include "platform/backends/headless/headless_backend.hpp"
#include "platform/store/player_prefs.hpp"
#include "services/number_display.hpp"
#include "services/player_prefs_manager.hpp"
#include "ui/dev_panel.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

constexpr const char* kMidnight = "8dce159b72c3587";  // both take the default theme's card colours
constexpr const char* kAurora = "8dce5744e3b2807";
constexpr const char* kSteadyHands = "8dd5a3c41b6c74e";  // a challenge with its own fixed deck

class DevPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { DevPanel::developerBuild = true; }
  void TearDown() override {
    d_.reset();
    DevPanel::developerBuild = false;
  }
  Driver& Launch() {
    d_ = std::make_unique<Driver>(dir_.path(), 3);
    EXPECT_TRUE(Run("start"));
    return *d_;
  }
  bool Run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    return d_->RunScript(in, out) == 0;
  }
  json Dev() { return d_->State()["devPanel"]; }
  static std::vector<std::string> StoredItems() {
    return devsettings::Split(PlayerPrefsManager::GetDevSettings());
  }
  testsupport::QuietLog quiet_;
  testsupport::TempDir dir_{"cascade-dev"};
  std::unique_ptr<Driver> d_;
};

// What is typed is stored as typed, 12 items whatever it holds; what does not
// parse is 0, and a comma (a decimal comma too) shifts nothing after it.
TEST_F(DevPanelTest, TypedFieldsApplyAndStoreTwelveItemsWhateverTheyHold) {
  Launch();
  // The untouched fields keep the scene's tuning, whatever the data says today.
  const int undoPoints = Dev()["tuning"]["UndoSpawnInPoints"];
  const int bombLevel = Dev()["tuning"]["BombyUnlockLevel"];
  ASSERT_TRUE(Run("dev open\ntype wildCardPercentage abc\ntype undoCardPercentage 12,5\n"
                  "type bombCardScore 1,000\ntap EnableAllThemes\ndev close"));
  json dev = Dev();
  EXPECT_FALSE(dev["open"]);
  EXPECT_EQ(dev["tuning"]["WildPercentage"], 0.0);
  EXPECT_EQ(dev["tuning"]["UndoPercentage"], 12.5);
  EXPECT_EQ(dev["tuning"]["UndoSpawnInPoints"], undoPoints);
  EXPECT_EQ(dev["tuning"]["BombySpawnInPoints"], 0);
  EXPECT_EQ(dev["tuning"]["BombyUnlockLevel"], bombLevel);
  EXPECT_EQ(dev["tuning"]["UnlockAllThemes"], true);
  auto items = StoredItems();
  ASSERT_EQ(items.size(), 12u) << PlayerPrefsManager::GetDevSettings();
  EXPECT_EQ(items[0], "abc");
  EXPECT_EQ(items[3], "12,5");
  EXPECT_EQ(items[4], std::to_string(undoPoints));
  EXPECT_EQ(items[7], "1,000");
  EXPECT_EQ(items[8], std::to_string(bombLevel));
  EXPECT_EQ(items[11], "True");

  // The next launch's panel reads every item back in its place.
  ASSERT_TRUE(d_->Relaunch(3));
  ASSERT_TRUE(Run("dev open"));
  dev = Dev();
  EXPECT_EQ(dev["fields"]["wildCardPercentage"], "0");
  EXPECT_EQ(dev["fields"]["undoCardPercentage"], "12.5");
  EXPECT_EQ(dev["fields"]["undoCardScore"], std::to_string(undoPoints));
  EXPECT_EQ(dev["fields"]["bombCardLevel"], std::to_string(bombLevel));
  EXPECT_EQ(dev["toggles"]["EnableAllThemes"], true);
  EXPECT_EQ(dev["toggles"]["EnableLevelupPopup"], true);
}

// Older lists: the plain 12-item form reads as before; a shorter one sets
// what it has and leaves the rest alone.
TEST_F(DevPanelTest, OlderSettingsListsLoadItemByItem) {
  // A negative figure stands for the scene's own value: the item is absent.
  struct Case {
    std::string stored;
    double wild, undo;
    int bombLevel;
    bool levelUps, allThemes;
  } cases[] = {
      {"7.5,100,5,30,250,2,15,600,9,False,True,True", 7.5, 30, 9, false, true},
      {"7,100,5", 7, -1, -1, true, false},
      {"", -1, -1, -1, true, false},
  };
  Launch();
  const json scene = Dev()["tuning"];
  for (const Case& c : cases) {
    eng::PlayerPrefs::SetString("DevPanelSettings", c.stored);
    ASSERT_TRUE(Run("start\ndev open"));
    json t = Dev()["tuning"];
    EXPECT_EQ(t["WildPercentage"], c.wild < 0 ? scene["WildPercentage"].get<double>() : c.wild) << c.stored;
    EXPECT_EQ(t["UndoPercentage"], c.undo < 0 ? scene["UndoPercentage"].get<double>() : c.undo) << c.stored;
    EXPECT_EQ(t["BombyUnlockLevel"], c.bombLevel < 0 ? scene["BombyUnlockLevel"].get<int>() : c.bombLevel) << c.stored;
    EXPECT_EQ(t["EnableLevelUpPopups"], c.levelUps) << c.stored;
    EXPECT_EQ(t["UnlockAllThemes"], c.allThemes) << c.stored;
  }
}

TEST_F(DevPanelTest, AStoredThemeListRecoloursTheThemeAndSwatchesOnOpen) {
  Launch();
  std::vector<std::string> stored{"102030FF", "F0E0D0FF"};
  for (int i = 0; i < 11; ++i) stored.push_back(ColorToHex({i / 10.0f, 0.5f, 1 - i / 10.0f, 1}));
  PlayerPrefsManager::SetDevThemeSettings(stored);
  ASSERT_TRUE(Run("dev open"));
  json dev = Dev();
  EXPECT_EQ(dev["themeColors"]["PrimaryColor"], stored[0]);
  EXPECT_EQ(dev["themeColors"]["SecondaryColor"], stored[1]);
  std::vector<std::string> cards(stored.begin() + 2, stored.end());
  EXPECT_EQ(dev["themeColors"]["CardColors"], json(cards));
  EXPECT_EQ(dev["swatches"], json(cards));
}

TEST_F(DevPanelTest, TheBackgroundsBrightnessPicksTheForeground) {
  Launch();
  for (auto [typed, fg] : {std::pair{"0B0B0F", "FFFFFFFF"}, std::pair{"F4EBD9", "000000FF"}}) {
    ASSERT_TRUE(Run(std::string("dev open\ntype bgColorHex ") + typed + "\ndev close"));
    json colours = Dev()["themeColors"];
    EXPECT_EQ(colours["PrimaryColor"], std::string(typed) + "FF");
    EXPECT_EQ(colours["SecondaryColor"], fg) << typed;
  }
}

// A card colour edited on a theme that borrows the default's list stays with
// that theme: the next theme still shows the default's colours.
TEST_F(DevPanelTest, ACardColourEditGoesToTheCurrentThemeOnly) {
  Launch();
  ASSERT_TRUE(Run(std::string("theme ") + kMidnight));
  const json defaults = Dev()["themeColors"]["CardColors"];
  ASSERT_TRUE(Run("dev open\ntap DevCard3\ntype cardColorHex FF0000\ndev close\nseconds 0.1"));
  json dev = Dev();
  EXPECT_EQ(dev["currentCard"], 2);
  EXPECT_EQ(dev["themeColors"]["CardColors"][2], "FF0000FF");
  EXPECT_EQ(dev["swatches"][2], "FF0000FF");
  ASSERT_TRUE(Run(std::string("theme ") + kAurora));
  EXPECT_EQ(Dev()["themeColors"]["CardColors"], defaults);
  ASSERT_TRUE(Run(std::string("theme ") + kMidnight));
  EXPECT_EQ(Dev()["themeColors"]["CardColors"], defaults);
}

TEST_F(DevPanelTest, TestBoardFourStartsAtLevel500AndDealsItsCards) {
  Launch();
  ASSERT_TRUE(Run("dev open\ntap DevLoadGame4\nframes 2\nsettle"));
  json s = d_->State();
  EXPECT_EQ(s["level"], 500);
  EXPECT_EQ(s["score"], static_cast<int>(456970000.0f));  // the score runs in single precision
  EXPECT_EQ(s["highScore"], 655250000);
  for (auto& c : s["columns"]) EXPECT_EQ(c["cards"].size(), 7u);
  std::vector<int> deals;
  for (auto& d : s["devPanel"]["customDeals"]) deals.push_back(d["value"]);
  EXPECT_EQ(deals, (std::vector<int>{4, 4, 1, 3}));
  ASSERT_TRUE(Run("drag discard\nsettle"));
  s = d_->State();
  EXPECT_EQ(s["decks"][0]["cards"].back()["value"], 4);
}

TEST_F(DevPanelTest, AForcedBombyIsTheNextCardAndClosesThePanel) {
  Launch();
  ASSERT_TRUE(Run("dev open\ntap DevSpawnBomb"));
  EXPECT_FALSE(Dev()["open"]);
  ASSERT_TRUE(Run("drag 0\nsettle"));
  json dealt = d_->State()["decks"][0]["cards"].back();
  EXPECT_EQ(dealt["type"], "Bomby");
  EXPECT_GE(dealt["face"], 2);
  EXPECT_LE(dealt["face"], 64);
}

// A test board asked for in a challenge is played as a regular game, the
// mode it is saved in.
TEST_F(DevPanelTest, ATestBoardInAChallengeLeavesItForARegularGame) {
  Launch();
  ASSERT_TRUE(Run(std::string("challenge ") + kSteadyHands + "\ndev open\ntap DevLoadGame1\nframes 2\nsettle"));
  json s = d_->State();
  EXPECT_EQ(s["gameMode"], "regular");
  EXPECT_EQ(s["score"], 25560000);
  EXPECT_EQ(s["level"], 20);
  ASSERT_TRUE(d_->Relaunch(3));
  EXPECT_EQ(d_->State()["score"], 25560000);
}

// A card forced in a challenge does not wait for the next regular game.
TEST_F(DevPanelTest, ACardForcedInAChallengeIsDroppedWhenTheModeChanges) {
  Launch();
  ASSERT_TRUE(Run(std::string("challenge ") + kSteadyHands + "\ndev open\ntap DevSpawnWild"));
  EXPECT_EQ(Dev()["customDeals"].size(), 1u);
  ASSERT_TRUE(Run("start"));
  EXPECT_TRUE(Dev()["customDeals"].empty());
  const json deck = d_->State()["decks"][0]["cards"];
  for (auto& card : deck) EXPECT_NE(card["type"], "Wild");
}

TEST_F(DevPanelTest, KeyTestsAndTheLogMarkerRunInDebugModeOnly) {
  Launch();
  auto press = [&](eng::Key k) {
    eng::HeadlessBackend::KeyDown(d_->engine(), k);
    d_->Frames(1);
  };
  press(eng::Key::P);
  json first = Dev()["randomTest"]["PiCounts"];
  press(eng::Key::P);
  json twice = Dev()["randomTest"]["PiCounts"];
  int sum = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    sum += first[i].get<int>();
    EXPECT_EQ(twice[i].get<int>(), 2 * first[i].get<int>());  // reseeded: the same 20 draws
  }
  EXPECT_EQ(sum, 20);
  press(eng::Key::C);
  ASSERT_TRUE(Run("dev open\ntap DevAddDebugLog"));
  std::string log = d_->State()["log"].dump();
  EXPECT_NE(log.find("20481 in Chinese is " + ChineseNumbers::GetString(20481)), std::string::npos);
  EXPECT_NE(log.find("CHECK LOGS ABOVE FOR ERRORS"), std::string::npos);
}

TEST_F(DevPanelTest, WithoutDevThereIsNoButtonAndNoPanel) {
  DevPanel::developerBuild = false;
  Launch();
  json dev = Dev();
  EXPECT_FALSE(dev["debugMode"]);
  EXPECT_FALSE(dev["button"]);
  EXPECT_FALSE(Run("dev open"));
  // Where the button would be, a tap opens nothing; the key tests are not there.
  Run("tap DevButton");
  eng::HeadlessBackend::KeyDown(d_->engine(), eng::Key::P);
  d_->Frames(1);
  dev = Dev();
  EXPECT_FALSE(dev["open"]);
  EXPECT_FALSE(dev.contains("randomTest"));
}

}  // namespace
