// Our own rewarded advert: every rewarded path through it in each advert
// mode, driven headless as a player would, and the switches that set the mode.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/game_manager.hpp"
#include "board/undo_button.hpp"
#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "platform/services/publisher.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/controls.hpp"
#include "progression/level_system.hpp"
#include "test_support.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

class AdvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetClassState();
    // A fresh service per test: its mode and any advert go with it.
    eng::PublisherSdk::Set(std::make_unique<eng::LocalPublisher>());
  }
  void TearDown() override {
    driver_.reset();
    eng::PublisherSdk::Set(nullptr);
  }

  // A new install each time: no case inherits another's save.
  Driver& Launch() {
    driver_.reset();
    dir_ = std::make_unique<testsupport::TempDir>("cascade-advert");
    driver_ = std::make_unique<Driver>(dir_->path(), 3);
    // Introductions would stop the board; these tests are not about them.
    for (const char* key : {"UndoIntroduced", "WildIntroduced", "BombIntroduced"}) eng::PlayerPrefs::SetInt(key, 1);
    EXPECT_TRUE(driver_->Start());
    return *driver_;
  }
  Driver& d() { return *driver_; }
  GameManager& gm() { return *d().game(); }

  // Runs the lines, each expected to succeed, and gives the state after them.
  json Run(const std::string& lines) {
    std::istringstream in(lines);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) EXPECT_TRUE(d().Exec(line, out)) << line;
    return d().State();
  }
  // Sets the mode and waits for the app root's next availability poll.
  void Mode(const std::string& mode) { Run("ads " + mode + "\nseconds 1.1"); }

  static std::vector<std::string> Lines(const json& s, const std::string& part) {
    std::vector<std::string> out;
    for (auto& l : s["log"])
      if (auto t = l.get<std::string>(); t.find(part) != std::string::npos) out.push_back(t);
    return out;
  }
  static bool Logged(const json& s, const std::string& line) { return !Lines(s, line).empty(); }

  testsupport::QuietLog quiet_;
  std::unique_ptr<testsupport::TempDir> dir_;
  std::unique_ptr<Driver> driver_;
};

// A rewarded path: how to make its offer, the player's action that takes it,
// and the number its reward raises (none for the level-up's advert).
struct RewardPath {
  const char* name;
  std::function<void(GameManager&)> tune;
  const char* ready;  // driver lines that leave the offer on screen
  const char* take;
  std::function<int(const json&)> reward;
};

const RewardPath kPaths[] = {
    {"undo refill", [](GameManager&) {}, "", "tap UndoButton",
     [](const json& s) { return s["undoAvailable"].get<int>(); }},
    // Level 3 allows one refill, and a discard leaves a slot for it to give back.
    {"discard refill", [](GameManager& gm) { gm.lvlSys->SetCurrentLevel(3); },
     "board - - - - ,3,5\ndrag discard\nsettle", "tap Discard Pile",
     [](const json& s) { return 1 - s["discard"].get<int>(); }},
    // With no wait between level-ups every one earns the advert.
    {"level-up advert", [](GameManager& gm) { gm.lvlSys->levelUpAdTimer = 0; }, "xp 100000\nseconds 1", "close",
     nullptr},
};

class AdvertPaths : public AdvertTest {
 protected:
  void Ready(const RewardPath& path) {
    path.tune(gm());
    Run(path.ready);
  }
  static int Reward(const RewardPath& path, const json& s) { return path.reward ? path.reward(s) : 0; }
};

TEST_F(AdvertPaths, WatchedToTheEndTheRewardComesAfterTheCountdownAndNotBefore) {
  for (const RewardPath& path : kPaths) {
    SCOPED_TRACE(path.name);
    Launch();
    Mode("available");
    Ready(path);
    int before = Reward(path, d().State());
    json s = Run(std::string(path.take) + "\nseconds 4");
    EXPECT_TRUE(s["advert"]["showing"]);
    EXPECT_TRUE(s["advert"]["onScreen"]);
    EXPECT_NEAR(s["advert"]["secondsLeft"].get<double>(), 1, 0.1);
    EXPECT_EQ(Reward(path, s), before) << "no reward before the end";
    s = Run("seconds 1.2");
    EXPECT_FALSE(s["advert"]["showing"]);
    EXPECT_FALSE(s["advert"]["onScreen"]);
    EXPECT_EQ(Reward(path, s), before + (path.reward ? 1 : 0));
    EXPECT_FLOAT_EQ(d().engine().time().timeScale, 1) << "the game runs again";
    driver_.reset();
  }
}

TEST_F(AdvertPaths, ClosedEarlyOrFailingNothingIsGrantedAndNothingStaysStuck) {
  for (const RewardPath& path : kPaths) {
    for (bool failing : {false, true}) {
      SCOPED_TRACE(std::string(path.name) + (failing ? ", failing" : ", closed early"));
      Launch();
      Mode(failing ? "failing" : "available");
      Ready(path);
      int before = Reward(path, d().State());
      json s = Run(std::string(path.take) + "\nseconds 2");
      if (failing) {
        EXPECT_TRUE(Logged(s, "error: Error : the advert SDK failed to show a rewarded video"));
        EXPECT_FALSE(s["advert"]["showing"]);
      } else {
        ASSERT_TRUE(s["advert"]["showing"]);
        s = Run("close");
        EXPECT_FALSE(s["advert"]["showing"]);
        EXPECT_FALSE(s["advert"]["onScreen"]);
      }
      s = Run("seconds 6");
      EXPECT_EQ(Reward(path, s), before);
      EXPECT_FLOAT_EQ(d().engine().time().timeScale, 1);
      // Play goes on: a card still goes onto the board.
      EXPECT_TRUE(d().Drag(2));
      EXPECT_TRUE(d().Settle());
      EXPECT_FALSE(d().State()["columns"][2]["cards"].empty());
      driver_.reset();
    }
  }
}

TEST_F(AdvertPaths, UnavailableOrOfflineNothingIsOffered) {
  for (const RewardPath& path : kPaths) {
    for (const char* mode : {"unavailable", "offline"}) {
      SCOPED_TRACE(std::string(path.name) + ", " + mode);
      Launch();
      Mode(mode);
      Ready(path);
      int before = Reward(path, d().State());
      json s = Run(std::string(path.take) + "\nseconds 6");
      EXPECT_FALSE(s["advert"]["available"]);
      EXPECT_FALSE(Logged(s, "Rewarded video: showing"));
      EXPECT_EQ(Reward(path, s), before);
      driver_.reset();
    }
  }
  // The undo control shows no refill and takes no tap.
  Launch();
  Mode("offline");
  UndoButton& undo = *gm().UndoButton;
  EXPECT_FALSE(undo.undoButton->interactable);
  EXPECT_FALSE(undo.videoIcon->gameObject()->activeSelf());
}

// With an advert to show and no charge, the control is the advert from the
// game's first frame on, with no "0" on it.
TEST_F(AdvertPaths, TheUndoControlShowsTheAdvertFromTheFirstFrame) {
  Launch();
  UndoButton& undo = *gm().UndoButton;
  EXPECT_TRUE(undo.videoIcon->gameObject()->activeSelf());
  EXPECT_FALSE(undo.undoIcon->gameObject()->activeSelf());
  EXPECT_FALSE(undo.Count->enabled());
  EXPECT_TRUE(undo.undoButton->interactable);
}

// Each reason a refill cannot be offered has its own line, in every mode. At
// level 1 there is no allowance, so the limit line comes in all of them.
TEST_F(AdvertTest, ADiscardLogsEachRewardCheckThatFailsOnItsOwn) {
  const std::string limit =
      "info: RewardVideoIssue : Reward video limit reached for level 1. Current Limit : 0, Videos Watched : 0";
  const std::string internet = "info: RewardVideoIssue : Internet connectivity issue";
  const std::string none = "info: RewardVideoIssue : Marlox Reward Video not available";
  struct Case {
    const char* mode;
    std::vector<std::string> issues;
  } cases[] = {
      {"available", {limit}},
      {"unavailable", {none, limit}},
      {"offline", {internet, none, limit}},
      {"failing", {limit}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Launch();
    Mode(c.mode);
    json s = Run("board - - - - ,4,2\ndrag discard\nsettle");
    ASSERT_EQ(s["discard"], 1);
    EXPECT_EQ(Lines(s, "RewardVideoIssue"), c.issues);
    driver_.reset();
  }
}

TEST_F(AdvertTest, NothingUnderTheAdvertTakesATouch) {
  Launch();
  Mode("available");
  json before = Run("board - - - - ,3,5\ntap UndoButton");
  ASSERT_TRUE(before["advert"]["onScreen"]);
  json s = Run("drag 0\ntap PauseButton\ntap Discard Pile\nframes 10");
  EXPECT_TRUE(s["columns"][0]["cards"].empty()) << "the card stays in the deck";
  EXPECT_EQ(s["decks"], before["decks"]);
  EXPECT_FALSE(s["popups"]["paused"]) << "the pause menu stays shut";
  EXPECT_TRUE(s["advert"]["showing"]);
  // Once it is gone the same drag plays.
  s = Run("seconds 5\ndrag 0\nsettle");
  EXPECT_FALSE(s["advert"]["showing"]);
  EXPECT_EQ(s["columns"][0]["cards"].size(), 1u);
}

TEST_F(AdvertTest, ATimeChallengesClockHoldsWhileTheAdvertShows) {
  Launch();
  ASSERT_TRUE(d().StartChallenge("8dd5a3c41b8baf5"));
  gm().undoAvailable = 0;
  gm().UndoButton->UpdateUI(0);
  auto timer = [&] { return d().State()["challenges"]["current"]["timer"].get<double>(); };
  Run("tap UndoButton");
  double start = timer();
  Run("seconds 3");
  EXPECT_DOUBLE_EQ(timer(), start);
  Run("seconds 3");  // the advert ends and the clock runs on
  EXPECT_LT(timer(), start - 0.5);
  EXPECT_EQ(d().State()["undoAvailable"], 1);
}

TEST_F(AdvertTest, TheAdsCommandSetsTheModeAndRefusesAnUnknownOne) {
  Launch();
  std::ostringstream out;
  EXPECT_TRUE(d().Exec("ads offline", out));
  json s = Run("seconds 1.1");
  EXPECT_EQ(s["advert"]["mode"], "offline");
  EXPECT_FALSE(s["advert"]["available"]);
  EXPECT_EQ(Lines(s, "Adverts:"), std::vector<std::string>{"info: Adverts: offline"});
  EXPECT_FALSE(d().Exec("ads sometimes", out));
  s = d().State();
  EXPECT_EQ(s["advert"]["mode"], "offline");
  EXPECT_EQ(Lines(s, "advert mode").size(), 1u);
}

// The command line's switch, through the built program.
TEST(AdvertSwitch, TheAdsSwitchSetsTheModeAndRefusesAnUnknownOne) {
  testsupport::TempDir dir("cascade-ads-switch");
  dir.Write("s.txt", "start\nseconds 1.2\nstate\n");
  auto run = [&](const std::string& mode, std::string& out) {
    std::string cmd = std::string(CASCADE_BINARY) + " --headless --ads " + mode + " --data " + dir.path() +
                      " --script " + (dir / "s.txt") + " 2>&1";
    return testsupport::RunCommand(cmd, out);
  };
  std::string out;
  ASSERT_EQ(run("unavailable", out), 0) << out;
  json s = json::parse(out.substr(std::min(out.find('{'), out.size())), nullptr, false);
  ASSERT_FALSE(s.is_discarded()) << out;
  EXPECT_EQ(s["advert"]["mode"], "unavailable");
  EXPECT_FALSE(s["advert"]["available"]);
  out.clear();
  EXPECT_EQ(run("sometimes", out), 2);
  EXPECT_NE(out.find("unknown --ads mode sometimes"), std::string::npos) << out;
}

}  // namespace
