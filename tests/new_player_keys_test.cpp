// A new player with only a keyboard, or only a controller, from the main menu
// through the theme list and the first game's tutorial to the board, a popup
// closed by the back key, a game played to its game over and a new game; the
// games they played replay to their recorded ends.
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <filesystem>
#include <memory>
#include <sstream>

#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "devtools/replay.hpp"
#include "devtools/screen_check.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

json Play(Driver& d, const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out;
  EXPECT_EQ(d.RunScript(in, out), 0) << script;
  return d.State();
}

TEST(NewPlayerKeys, KeysOrPadAloneGetFromTheMenuToAGameOverAndANewGameAndTheGamesReplay) {
  struct Device {
    const char* confirm;
    const char* back;
    const char* drop;
    const char* spread[8];  // drops sweeping the columns one way and back
  } devices[] = {{"key enter", "key escape", "key 1", {"key 1", "key 2", "key 3", "key 4", "key 4", "key 3", "key 2", "key 1"}},
                 {"pad a", "pad b", "pad a\npad a",
                  {"pad a", "pad right\npad a", "pad right\npad a", "pad right\npad a", "pad a", "pad left\npad a",
                   "pad left\npad a", "pad left\npad a"}}};
  for (const Device& dev : devices) {
    SCOPED_TRACE(dev.confirm);
    ResetClassState();
    testsupport::QuietLog quiet;
    testsupport::TempDir temp("cascade-new-keys");
    {
      Driver d(temp.path(), 3);
      ReplayRecorder recorder;
      json menu = Play(d, "menu");
      ASSERT_EQ(menu["focus"]["control"], "PlayButton");  // the menu opens on its play button
      json list = Play(d, std::string(dev.confirm) + "\nsettle");
      ASSERT_TRUE(list["themeList"]["open"]);
      EXPECT_EQ(list["focus"]["control"], "ThemesPlayButton");
      json tutorial = Play(d, std::string(dev.confirm) + "\nsettle");
      ASSERT_EQ(tutorial["popups"]["onScreen"]["name"], "TutorialPopup");
      EXPECT_EQ(tutorial["focus"]["control"], "TutorialClose");  // one press reaches its OK
      json board = Play(d, std::string(dev.confirm) + "\nsettle");
      EXPECT_TRUE(board["popups"]["onScreen"].is_null());

      json played = Play(d, std::string(dev.drop) + "\nsettle");
      EXPECT_EQ(played["columns"][0]["cards"].size(), board["columns"][0]["cards"].size() + 1);

      // On to a full board: drops by the device alone, and whatever opens on
      // the way closed, the first by the back key (the app stays), the rest
      // pressed with their default control, until the game-over offer.
      json s = played;
      int closedByBack = 0;
      for (int move = 0; move < 400 && !s.value("IsDeadEnd", false) && !s.value("endGame", false); ++move) {
        if (const std::string open = OpenOverBoard(s); !open.empty()) {
          const bool back = closedByBack == 0 && open.starts_with("popup");
          s = Play(d, std::string(back ? dev.back : dev.confirm) + "\nsettle");
          if (back) {
            EXPECT_NE(OpenOverBoard(s), open) << "the back key left it open";
            EXPECT_FALSE(d.engine().quitRequested());
            ++closedByBack;
          }
          continue;
        }
        s = Play(d, std::string(dev.spread[move % 8]) + "\nsettle");
      }
      EXPECT_EQ(closedByBack, 1) << "no popup on the way";
      ASSERT_TRUE(s.value("IsDeadEnd", false)) << "no game over in 400 moves";
      // The offer's back control turns the second chance down; the lose
      // screen opens on Play Again, and one press starts a new game.
      json offer = Play(d, "seconds 1\nsettle");
      ASSERT_TRUE(offer["hud"].value("secondChance", false));
      json lose = Play(d, std::string(dev.back) + "\nsettle\nseconds 8\nsettle");
      ASSERT_EQ(lose["hud"]["menu"], "lose");
      EXPECT_EQ(lose["focus"]["control"], "ResumeButton");  // captioned Play Again here
      json fresh = Play(d, std::string(dev.confirm) + "\nsettle");
      EXPECT_FALSE(fresh.value("endGame", true));
      std::size_t cards = 0;
      for (const json& c : fresh["columns"]) cards += c["cards"].size();
      EXPECT_EQ(cards, 0u) << "a new game starts on an empty board";
      EXPECT_FALSE(d.engine().quitRequested());
    }
    // Both games, their popups closed by keys or buttons, play back.
    int replays = 0;
    for (auto& f : std::filesystem::directory_iterator(std::filesystem::path(temp.path()) / "replays")) {
      ReplayOptions ro;
      ro.file = f.path().string();
      ro.check = true;
      std::ostringstream verdict;
      EXPECT_EQ(PlayReplay(ro, verdict), 0) << verdict.str();
      ++replays;
    }
    EXPECT_GE(replays, 2);
  }
}

}  // namespace
