// Random play's findings, each shrunk to the script that showed it and run
// again under the same checks (the screen against the model, every recorded
// game replaying to its end, every save loading): what once failed holds.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "devtools/random_play.hpp"
#include "test_support.hpp"

using namespace cascade;

namespace {

TEST(RandomPlay, ScriptsThatOnceFailedHoldUnderItsChecks) {
  struct Case {
    const char* what;
    std::uint64_t seed;
    std::vector<std::string> script;
  } cases[] = {
      // An undo with none left offers an advert where the network has one:
      // the replay must meet the network the player met, not the one the
      // session left behind.
      {"an undo right after a drop, then with none left", 304,
       {"ads available", "relaunch", "drag 3", "tap UndoButton", "settle", "key u", "ads offline"}},
      // A restart deals the new game over a few frames; the recording's first
      // wait runs from the game's start, not from after the deal.
      {"a game ended mid-deal, just after a restart", 1013, {"relaunch", "key p", "tap RestartButton", "pad up"}},
      // A time challenge started from the pause menu's list and paused at once:
      // its clock shows the time it holds, not the text it had before.
      {"a time challenge paused before its clock's first tick", 11831,
       {"start", "tap PauseButton", "tap ChallengesButton", "tap ChallengeItem 5", "tap ChallengesButton", "key p",
        "settle"}},
      // An advert shown between drops, its countdown and the network changing under it.
      {"an advert mid-game", 308,
       {"menu", "tap PlayButton", "settle", "tap ThemesPlayButton", "settle", "close", "settle", "key up", "settle",
        "seconds 5", "settle", "drag 0", "ads failing", "close", "drag 1", "settle", "drag 3", "pad b",
        "tap UndoButton", "key d", "touch 0.492105 0.414347", "key space", "touch 0.263214 0.376107 0.877950 0.125622",
        "settle", "resume", "drag discard", "drag 0", "drag 0", "pad back", "drag 3", "ads available",
        "tap ThemesButton", "tap ThemeItem Sunset", "key right", "resume"}},
      // The network goes away and comes back just before an undo with none
      // left: the undo shows its advert only if the game had noticed. The
      // game opened from the menu under the theme list, whose closing starts
      // the undo's own checks, and the app ran a while before the game began.
      {"an undo just after the network came back, in a game opened from the menu", 21766,
       {"menu", "tap PlayButton", "settle", "tap ThemesPlayButton", "settle", "ads offline", "drag 0", "drag 0",
        "settle", "key 1", "ads available", "tap UndoButton", "settle", "tap UndoButton"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::QuietLog quiet;
    RandomPlayOptions options;
    options.seed = c.seed;
    options.script = c.script;
    std::ostringstream out;
    RandomPlayReport report = RandomPlay(options, out);
    EXPECT_TRUE(report.findings.empty()) << out.str();
    EXPECT_GE(report.replays, 1);
  }
}

// A keen player's game to its game over, the second chance taken by a key and
// cards dropped straight after it while its removals still run: the
// replay must press Continue in the frame the press did, or the removals draw
// their pauses a frame late and the next deals differ (shrunk from 212 lines).
TEST(RandomPlay, ASecondChanceWithDropsStraightAfterItReplays) {
  testsupport::QuietLog quiet;
  std::istringstream text(R"(menu
pad a
settle
pad a
settle
pad a
drag 1
settle
drag 3
drag 0
drag 0
drag 1
drag 3
drag 2
settle
drag 2
settle
drag 0
drag 3
drag 2
settle
drag 3
settle
settle
drag 3
drag 3
drag 3
settle
drag 2
settle
drag 3
settle
drag 1
settle
drag 1
drag 3
drag 0
drag 2
drag 0
drag 0
drag 3
drag 3
settle
key enter
seconds 6
touch 0.309017 0.590872
drag 1
drag 1
drag 0
drag 0
settle
drag 0
settle
drag 0
settle
drag 1
settle
drag 3
drag 3
drag 2
drag 2
drag 0
drag 2
drag 0
pause
resume
settle
drag 1
key enter
drag 2
drag 0
drag 1
key space
settle
key enter
drag 1
settle
drag 3
drag 2
settle
drag 2
settle
drag 1
drag 2
settle
drag 1
settle
drag 3
settle
drag 2
settle
drag 2
drag 0
drag 2
drag 3
settle
drag 3
settle
drag discard
drag 2
drag 0
drag 1
drag 3
drag 1
drag 0
drag 1
settle
drag 3
settle
drag 0
settle
drag 0
settle
drag 2
settle
close
key enter
drag 3
drag 2
drag 2
drag 3)");
  RandomPlayOptions options;
  options.seed = 2009;
  for (std::string line; std::getline(text, line);) options.script.push_back(line);
  std::ostringstream out;
  RandomPlayReport report = RandomPlay(options, out);
  EXPECT_TRUE(report.findings.empty()) << out.str();
  EXPECT_GE(report.replays, 1);
}

}  // namespace
