// Keyboard and controller play, driven headless as a desktop player would:
// keys and buttons go through the same drop test and turn as touches.
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

#include "board/game_manager.hpp"
#include "board/save_game_system.hpp"
#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/frame_builder.hpp"
#include "platform/render/sprites.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetClassState(); }
  void TearDown() override { driver_.reset(); }

  // A launch on a fresh data folder, or with again on the last one.
  Driver& Launch(bool again = false) {
    driver_.reset();
    if (!again) {
      ResetClassState();
      temp_ = std::make_unique<testsupport::TempDir>("cascade-keys");
    }
    driver_ = std::make_unique<Driver>(temp_->path(), 5);
    EXPECT_TRUE(driver_->Start());
    return *driver_;
  }
  // Runs script lines and returns the state after them.
  json Run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    EXPECT_EQ(driver_->RunScript(in, out), 0) << script;
    return driver_->State();
  }
  GameManager& gm() { return *driver_->game(); }

  testsupport::QuietLog quiet_;
  std::unique_ptr<testsupport::TempDir> temp_;
  std::unique_ptr<Driver> driver_;
};

// What a move leaves behind that a player or the next launch sees. The drag's
// hover glow is left out: a key drop never hovers.
json Outcome(const json& s) {
  json out;
  for (const char* k : {"columns", "decks", "score", "highScore", "totalScore", "multiplier", "undoAvailable",
                        "undoSnapshots", "discard", "experience", "level", "saveFiles", "popups", "endGame"})
    out[k] = s[k];
  json sounds = json::array();
  for (auto& p : s["sound"]["played"])
    if (p["event"] != "OuterGlow") sounds.push_back(p["event"]);
  out["sounds"] = sounds;
  out["pulsed"] = s["vibration"]["pulsed"];
  return out;
}

const char* kChainBoard = "board ,4,3,2 ,5 - - ,2,5\n";

}  // namespace

TEST_F(KeyboardTest, AChainPlayedByKeysOrButtonsEndsAsTheSameChainByDrags) {
  Launch();
  json byDrag = Outcome(Run(std::string(kChainBoard) + "drag 0\nsettle\ndrag discard\nsettle\ndrag 1\nsettle"));
  ASSERT_EQ(byDrag["columns"][0]["cards"].size(), 1u);
  EXPECT_EQ(byDrag["columns"][0]["cards"][0]["face"], 32);
  EXPECT_EQ(byDrag["discard"], 1);

  struct Way {
    const char* name;
    const char* moves;
  } ways[] = {
      {"number keys", "key 1\nsettle\nkey d\nsettle\nkey 2\nsettle"},
      {"arrows and enter", "key enter\nkey enter\nsettle\nkey d\nsettle\nkey right\nkey enter\nsettle"},
      {"controller", "pad right\npad a\nsettle\npad x\nsettle\npad right\npad a\nsettle"},
  };
  for (const Way& w : ways) {
    Launch();
    EXPECT_EQ(Outcome(Run(std::string(kChainBoard) + w.moves)), byDrag) << w.name;
  }
}

TEST_F(KeyboardTest, KeysAndButtonsDiscardUndoAndPauseAsTheirControlsDo) {
  struct Case {
    const char* press;
    const char* expect;
  } cases[] = {
      {"key d", "discard"}, {"pad x", "discard"}, {"key u", "undo"}, {"key ctrl+z", "undo"}, {"pad y", "undo"},
      {"key p", "pause"}, {"key space", "pause"}, {"pad start", "pause"},
  };
  for (const Case& c : cases) {
    Launch();
    Run("board ,3 - - - ,4,2,5");
    gm().AddUndo();  // charges, as an Undo card gives them
    gm().AddUndo();
    json before = Run("drag 1\nsettle\ndrag 2\nsettle");
    json after = Run(std::string(c.press) + "\nsettle\nframes 30");
    std::string want = c.expect;
    if (want == "discard") {
      EXPECT_EQ(after["discard"], before["discard"].get<int>() + 1) << c.press;
      EXPECT_NE(after["decks"], before["decks"]) << c.press;
    } else if (want == "undo") {
      EXPECT_EQ(after["columns"][2]["cards"].size(), 0u) << c.press;  // the last move is taken back
      EXPECT_EQ(after["undoAvailable"], 1) << c.press;
    } else {
      EXPECT_EQ(after["hud"]["menu"], "pause") << c.press;
      EXPECT_EQ(after["columns"], before["columns"]) << c.press;
    }
  }
}

// The focus ring takes the focused control's shape: round about a popup's round
// close control, rounded (never square, never a circle) about a wide button.
TEST_F(KeyboardTest, TheFocusRingFollowsTheShapeOfTheFocusedControl) {
  struct Case {
    const char* script;
    const char* control;
    bool round;
  } cases[] = {{"key p\nframes 60", "ResumeButton", false}, {"introduce bomby\nseconds 2", "PowerUpClose", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Launch();
    ASSERT_EQ(Run(c.script)["focus"]["control"], c.control);
    eng::FrameRecord frame;
    eng::BuildFrame(driver_->engine(), frame);
    auto ring = std::find_if(frame.items.begin(), frame.items.end(), [](auto& i) { return i.object == "FocusRing"; });
    ASSERT_NE(ring, frame.items.end());
    const eng::SpriteImage* img = eng::SpriteLibrary::Instance().Get(ring->sprite);
    ASSERT_TRUE(img && img->slice.any() && ring->sliced);
    const float w = ring->screen.max.x - ring->screen.min.x, h = ring->screen.max.y - ring->screen.min.y;
    const float corner = static_cast<float>(img->slice.left) * ring->sliceScale.x;
    if (c.round) {
      EXPECT_NEAR(w, h, 1.0f);
      EXPECT_NEAR(corner, w / 2, 1.5f) << "a circle";
    } else {
      EXPECT_GT(corner, 0.25f * h) << "its corners as round as the button's, and more";
      EXPECT_LT(corner, 0.5f * h) << "not a pill";
    }
    // Clear at its corners and inside, drawn on its band.
    EXPECT_EQ(img->AlphaAt(0, 0), 0.0f);
    EXPECT_EQ(img->AlphaAt(img->w / 2, img->h / 2), 0.0f);
    EXPECT_GT(img->AlphaAt(img->w / 2, 1), 0.5f);
  }
}

TEST_F(KeyboardTest, ArrowsAndEnterPressAMenuButtonUnderAVisibleFocus) {
  Launch();
  json paused = Run("key p\nframes 60");
  ASSERT_EQ(paused["hud"]["menu"], "pause");
  EXPECT_EQ(paused["focus"]["control"], "ResumeButton");  // the menu opens on its default control
  EXPECT_TRUE(paused["focus"]["shown"]);
  eng::FrameRecord frame;
  eng::BuildFrame(driver_->engine(), frame);
  EXPECT_TRUE(std::any_of(frame.items.begin(), frame.items.end(), [](auto& i) { return i.object == "FocusRing"; }));
  EXPECT_EQ(Run("key down")["focus"]["control"], "RestartButton");
  EXPECT_EQ(Run("key up")["focus"]["control"], "ResumeButton");
  json resumed = Run("key enter\nframes 60");
  EXPECT_EQ(resumed["hud"]["menu"], "");
  EXPECT_TRUE(resumed["focus"]["control"].is_null());  // the board has the keys again

  // Keys typed faster than a frame: a move and Return in one frame move, then press.
  Run("board ,4 - - - ,2,3\nkey p\nframes 60");
  eng::HeadlessBackend::KeyDown(driver_->engine(), eng::Key::Down);
  eng::HeadlessBackend::KeyDown(driver_->engine(), eng::Key::Return);
  json restarted = Run("frames 120");
  EXPECT_EQ(restarted["hud"]["menu"], "");
  EXPECT_TRUE(restarted["columns"][0]["cards"].empty()) << "Restart, below Resume, was pressed: " << restarted["columns"];

  // The main menu's play button, by the controller.
  Run("menu");
  json game = Run("pad a\nframes 60");
  EXPECT_EQ(game["scene"], "2_Game_Phone");
}

TEST_F(KeyboardTest, KeysDoNothingWhileAPopupBlocksTheBoardAndThenCloseIt) {
  Launch();
  // Enough experience for a level-up, whatever the table asks today.
  json shown = Run(std::string(kChainBoard) + "xp 100000\nsettle");
  ASSERT_EQ(shown["popups"]["onScreen"]["name"], "LevelUpPanel");
  EXPECT_EQ(shown["focus"]["control"], "LevelUpClose");  // it opens on its close
  json blocked = Run("key 3\nkey d\npad x\nsettle");
  EXPECT_EQ(blocked["columns"], shown["columns"]);
  EXPECT_EQ(blocked["decks"], shown["decks"]);
  EXPECT_EQ(blocked["discard"], shown["discard"]);
  json closed = Run("key enter\nseconds 1\nsettle");
  EXPECT_TRUE(closed["popups"]["onScreen"].is_null());
  json played = Run("key 3\nsettle");
  EXPECT_EQ(played["columns"][2]["cards"].size(), 1u);
}

TEST_F(KeyboardTest, TheBackKeyAndButtonLeaveTheAppAndTheNextLaunchHasTheGame) {
  for (const char* back : {"key escape", "pad b"}) {
    Launch();
    json before = Run("board ,3 ,5 - - ,4,2\ndrag 2\nsettle");
    Run(back);
    EXPECT_TRUE(driver_->engine().quitRequested()) << back;
    Launch(true);
    EXPECT_EQ(Run("state")["columns"], before["columns"]) << back;
  }
}

// The theme list, opened from the pause menu by keys, takes the arrows and
// Return; the board under it takes none of its keys until it closes.
TEST_F(KeyboardTest, TheThemeListOpenedByKeysIsPlayedByKeysAndTheBoardWaits) {
  Launch();
  json list = Run(std::string(kChainBoard) + "key p\nframes 60\nkey down\nkey down");
  ASSERT_EQ(list["focus"]["control"], "ThemesButton");
  list = Run("key enter\nframes 60");
  ASSERT_TRUE(list["themeList"]["open"]);
  EXPECT_EQ(Run("state")["focus"]["control"], "ThemesPlayButton");  // it opens on its play button
  list = Run("key up");
  ASSERT_TRUE(list["focus"]["control"].is_string()) << "the arrows went to the board: " << list["focus"];
  const std::string first = list["focus"]["control"];
  EXPECT_EQ(first.rfind("ThemeItem ", 0), 0u) << first;
  EXPECT_NE(Run("key right")["focus"]["control"], first);
  json under = Run("key 3\nkey d\nkey left\nsettle");
  EXPECT_EQ(under["columns"], list["columns"]) << "a key played the board under the list";
  EXPECT_EQ(under["discard"], list["discard"]);
  EXPECT_TRUE(under["focus"]["column"].is_null());

  // A locked theme tells what unlocks it; its close is reached by keys too.
  std::set<std::string> lockedNames;
  for (auto& item : list["themeList"]["items"])
    if (item["locked"]) lockedNames.insert("ThemeItem " + item["name"].get<std::string>());
  auto onLocked = [&] { return lockedNames.count(Run("")["focus"]["control"].get<std::string>()) > 0; };
  for (const char* step : {"key right", "key right", "key down", "key left", "key left", "key down"})
    if (!onLocked()) Run(step);
  ASSERT_TRUE(onLocked());
  json locked = Run("key enter\nframes 60");
  ASSERT_FALSE(locked["themeList"]["lockedPanel"].is_null());
  for (int i = 0; i < 8 && Run("")["focus"]["control"] != "ThemeLockedClose"; ++i) Run("key down");
  EXPECT_TRUE(Run("key enter\nframes 60")["themeList"]["lockedPanel"].is_null());

  // Closed by its play button, the list gives the keys back to the board.
  for (int i = 0; i < 12 && Run("")["focus"]["control"] != "ThemesPlayButton"; ++i) Run("key down");
  ASSERT_EQ(Run("")["focus"]["control"], "ThemesPlayButton");
  EXPECT_FALSE(Run("key enter\nframes 60")["themeList"]["open"]);
  EXPECT_EQ(Run("key 3\nsettle")["columns"][2]["cards"].size(), 1u);
}
