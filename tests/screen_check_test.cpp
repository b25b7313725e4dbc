// What the player sees against what the game holds: the HUD after a resumed
// game, a new game, a game over and a challenge, the check's own findings,
// and the check on every scenario's rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "board/game_manager.hpp"
#include "board_support.hpp"
#include "devtools/screen_check.hpp"
#include "screen_support.hpp"
#include "services/number_display.hpp"
#include "test_support.hpp"

namespace cascade {
namespace {

// Every scenario test in this binary gets the check wherever its driver comes to rest.
const bool kCheckedAtRest = [] {
  Driver::onRest = [](Driver& d) { testsupport::ExpectScreenMatchesModel(d); };
  return true;
}();

std::string Shown(Driver& d, const std::string& object) {
  const nlohmann::json s = d.Snapshot();
  for (const auto& t : s["drawn"]["texts"])
    if (t["object"] == object) return t["text"];
  return "(none)";
}

bool DeadEnd(Driver& d) {
  std::string col = ",9,10,9,10,9,10,9,10,9,10", t = ",-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
  return d.SetBoard({col, col, col, col}, {t, t, t, t}, ",6,5", ",-1,-1");
}

// One player's evening: a game resumed after closing the app, lost, a new one
// started from the lose screen, then a challenge.
TEST(ScreenCheck, ResumedNewLostAndChallengeGamesShowWhatTheGameHolds) {
  testsupport::QuietLog quiet;
  testsupport::TempDir dir("cascade-screen");
  auto d = std::make_unique<Driver>(dir.path(), 5);
  testsupport::StartPlainGame(*d);
  d->game()->ChangeScore(22064);
  ASSERT_TRUE(d->Settle());

  ASSERT_TRUE(d->Relaunch(5));
  testsupport::ExpectSettledScreen(*d);
  EXPECT_EQ(Shown(*d, "Score"), ToDisplay(22064));
  EXPECT_EQ(Shown(*d, "Best"), ToDisplay(22064));

  ASSERT_TRUE(DeadEnd(*d));
  ASSERT_TRUE(d->TapObject("NoThanksButton"));
  d->Seconds(10);
  ASSERT_EQ(d->Snapshot()["hud"]["menu"], "lose");
  testsupport::ExpectSettledScreen(*d);
  EXPECT_EQ(Shown(*d, "LoseScore"), FormatIntegerN(22064, 0, NumberCulture::Current()));

  ASSERT_TRUE(d->TapObject("ResumeButton"));  // "Play again"
  testsupport::ExpectSettledScreen(*d);
  EXPECT_EQ(Shown(*d, "Score"), "0");
  EXPECT_EQ(Shown(*d, "Best"), ToDisplay(22064)) << "a new game shows the best so far";

  ASSERT_TRUE(d->StartChallenge("8dd5a3c41b8baf5"));
  testsupport::ExpectSettledScreen(*d);
  EXPECT_EQ(Shown(*d, "Best"), "(none)") << "no best in a challenge";
}

// The check reads only the state: a label that says other than the model is
// named, and the command prints one line.
TEST(ScreenCheck, NamesEachLabelThatDiffersFromTheModel) {
  testsupport::QuietLog quiet;
  testsupport::TempDir dir("cascade-screen");
  Driver d(dir.path(), 5);
  testsupport::StartPlainGame(d);
  const nlohmann::json good = d.Snapshot();
  ASSERT_TRUE(CheckState(good).empty()) << CheckLine(CheckState(good));

  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> spoil;
    std::string finding;  // the start of one finding
  } cases[] = {
      {"score", [](nlohmann::json& s) { s["score"] = 12345; }, "score: SCORE shows \"0\", the model holds \"12.35K\""},
      {"best", [](nlohmann::json& s) { s["highScore"] = 700; }, "best: BEST shows"},
      {"level", [](nlohmann::json& s) { s["level"] = 4; }, "level: level shows \"1\""},
      {"undo",
       [](nlohmann::json& s) {
         s["undoAvailable"] = 2;
         s["undoRefill"] = false;
       },
       "undo: undo count shows"},
      {"discard", [](nlohmann::json& s) { s["discardPile"]["slots"][0]["state"] = "used"; },
       "discard: discard slot 0 shows free"},
      {"multiplier", [](nlohmann::json& s) { s["multiplier"] = 3; }, "multiplier: multiplier badge shows nothing"},
      {"columns", [](nlohmann::json& s) { s["columns"][2]["ColumnSize"] = 1; }, "columns: column 2 counts 1 and holds"},
      {"cards", [](nlohmann::json& s) { s["cardObjects"] = 40; }, "cards: 40 cards on the board"},
      {"focus",
       [](nlohmann::json& s) {
         s["popups"]["onScreen"] = {{"name", "LevelUpPanel"}};
         s["focus"]["shown"] = false;
       },
       "focus: popup LevelUpPanel is open with no focus shown"},
      {"dead end", [](nlohmann::json& s) { s["noMove"] = true; }, "dead end: a full board with no move"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json s = good;
    c.spoil(s);
    std::vector<std::string> found = CheckState(s);
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const std::string& f) { return f.starts_with(c.finding); }))
        << CheckLine(found);
  }

  std::ostringstream out;
  EXPECT_TRUE(d.Exec("check", out));
  EXPECT_EQ(out.str(), "check: ok\n");
}

}  // namespace
}  // namespace cascade
