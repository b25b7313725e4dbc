// A new player with only a keyboard, or only a controller, from the main menu
// through the theme list and the first game's tutorial to the board, a popup
// closed by the back key and a move; the game they played replays to its
// recorded end.
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <filesystem>
#include <memory>
#include <sstream>

#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "devtools/replay.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

json Play(Driver& d, const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out;
  EXPECT_EQ(d.RunScript(in, out), 0) << script;
  return d.State();
}

TEST(NewPlayerKeys, KeysOrPadAloneGetFromTheMenuToAMoveAndTheGameReplays) {
  struct Device {
    const char* confirm;
    const char* back;
    const char* drop;
  } devices[] = {{"key enter", "key escape", "key 1"}, {"pad a", "pad b", "pad a\npad a"}};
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

      // With a popup open the back key closes it; the app stays.
      json popup = Play(d, "xp 100000\nsettle");
      ASSERT_FALSE(popup["popups"]["onScreen"].is_null());
      json closed = Play(d, std::string(dev.back) + "\nseconds 1\nsettle");
      EXPECT_TRUE(closed["popups"]["onScreen"].is_null());
      EXPECT_FALSE(d.engine().quitRequested());
      Play(d, "seconds 6\nsettle");  // a long level's advert, if one came

      json played = Play(d, std::string(dev.drop) + "\nsettle");
      EXPECT_EQ(played["columns"][0]["cards"].size(), board["columns"][0]["cards"].size() + 1);
    }
    // The game, its popups closed by keys or buttons, plays back.
    int replays = 0;
    for (auto& f : std::filesystem::directory_iterator(std::filesystem::path(temp.path()) / "replays")) {
      ReplayOptions ro;
      ro.file = f.path().string();
      ro.check = true;
      std::ostringstream verdict;
      EXPECT_EQ(PlayReplay(ro, verdict), 0) << verdict.str();
      ++replays;
    }
    EXPECT_GE(replays, 1);
  }
}

}  // namespace
