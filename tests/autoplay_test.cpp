// Autoplay: a soak of whole turns, popups and all, the policies on fixed
// positions, and the balance report.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "devtools/autoplay.hpp"
#include "platform/files/files.hpp"
#include "test_support.hpp"

using namespace cascade;

// Plays whole games through Autoplay and checks what comes back, asks a named policy for its move
// on hand-built boards, and writes played games to a JSON report that is read back. Every Autoplay
// run has a set seed and keeps its data in a temporary folder, so the tests share no save. Games
// are held to bounds rather than exact scores.
TEST(AutoplaySoak, HundredsOfTurnsPlayThroughLevelUpsAndPopups) {
  testsupport::QuietLog quiet;
  testsupport::TempDir dir("cascade-soak");
  AutoplayOptions options;
  options.games = 1;
  options.seed = 5;
  options.maxMoves = 250;
  options.dataFolder = dir.path();
  auto games = Autoplay(options, nullptr);
  ASSERT_EQ(games.size(), 1u);
  // Either the cap or a real game over; never stuck behind a popup.
  EXPECT_TRUE(games[0].finished || games[0].moves == options.maxMoves);
  EXPECT_GT(games[0].moves, 50);
  EXPECT_GT(games[0].score, 0);
  // Card values are exponents of two, so 7 is a 128.
  EXPECT_GE(games[0].highestValue, 7);
}

namespace {

// A deal table that draws 2 to 64 once the highest card is 64.
PolicyView Position(std::array<std::vector<int>, kBoardColumns> columns, std::vector<int> deck) {
  // A column's last value is its open end, and the deck's first value is the card to play: {5, 3}
  // with deck {3, 1} merges the two 3s.
  PolicyView v;
  for (int c = 0; c < kBoardColumns; ++c)
    for (int value : columns[c]) v.board.columns[c].push_back({value, CardType::Normal});
  v.board.decks.emplace_back();
  for (int value : deck) v.board.decks[0].push_back({value, CardType::Normal});
  // Indexed by card value: the entries climb to 1000 at index 6, the 64, and stay flat after it,
  // so higher values get no share.
  v.spawnChances = {-1, 200, 350, 450, 520, 570, 1000, 1000, 1000, 1000, 1000};
  v.highestValue = 6;
  return v;
}

}  // namespace

TEST(AutoplayPolicies, LookaheadTakesTheObviouslyBetterMove) {
  // Ten falling values, so nothing inside merges and a 4 or a 6 finds no match at the end.
  const std::vector<int> full = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  struct Case {
    const char* why;
    PolicyView view;
    int expected;
  };
  // In the chain case the 4 on column 0 makes 5, then 6, then 7, three merges against one on
  // column 1. In the last case a merge is open, yet a deck of one card must give no move.
  std::vector<Case> cases = {
      {"a merge beats an empty column", Position({{{5, 3}, {2}, {}, {6}}}, {3, 1}), 0},
      {"the longer chain", Position({{{6, 5, 4}, {4}, {}, {}}}, {4, 2}), 0},
      {"a 2048 clears its column", Position({{{9}, {10}, {}, {2}}}, {10, 3}), 1},
      {"a small card is not buried under a larger one", Position({{{3}, {8}, full, full}}, {6, 1}), 1},
      {"nothing to play yet", Position({{{3}, {}, {}, {}}}, {3}), kNoMove},
  };
  // Every column full and nothing merges: only the pile is left.
  PolicyView stuck = Position({{full, full, full, full}}, {4, 2});
  stuck.canDiscard = true;
  cases.push_back({"the discard pile when nothing else takes the card", stuck, kDiscardMove});
  auto lookahead = AutoplayPolicyNamed("lookahead");
  ASSERT_TRUE(lookahead);
  for (const Case& c : cases) EXPECT_EQ(lookahead->Choose(c.view), c.expected) << c.why;
  EXPECT_FALSE(AutoplayPolicyNamed("clever"));
}

TEST(AutoplayReport, EveryFigureHasItsQuantilesInOrder) {
  testsupport::QuietLog quiet;
  testsupport::TempDir dir("cascade-report");
  for (const char* policy : {"simple", "lookahead"}) {
    AutoplayOptions options{
        .games = 3, .seed = 8, .maxMoves = 40, .dataFolder = dir.path(), .policy = policy, .newPlayerEachGame = true};
    auto games = Autoplay(options, nullptr);
    ASSERT_EQ(games.size(), 3u) << policy;
    // Each game hangs on its seed alone, so seeds can be split over processes.
    options.seed = 9;
    options.games = 1;
    auto alone = Autoplay(options, nullptr);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].score, games[1].score) << policy;
    EXPECT_EQ(alone[0].moves, games[1].moves) << policy;
    std::ostringstream table;
    ASSERT_TRUE(WriteAutoplayReport(games, policy, dir / "report.json", table));
    auto report = nlohmann::json::parse(eng::files::ReadAll(dir / "report.json").value_or(""), nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << policy;
    EXPECT_EQ(report["policy"], policy);
    EXPECT_EQ(report["games"], 3);
    EXPECT_EQ(report["perGame"].size(), 3u);
    for (const char* field : {"moves", "score", "highestCard", "level", "themesUnlocked", "popupsPer50Moves"}) {
      const auto& f = report["fields"][field];
      ASSERT_TRUE(f.is_object()) << policy << " " << field;
      std::vector<double> q;
      for (const char* k : {"p10", "p25", "p50", "p75", "p90"}) q.push_back(f[k].get<double>());
      EXPECT_TRUE(std::is_sorted(q.begin(), q.end())) << policy << " " << field;
      EXPECT_GE(f["mean"].get<double>(), 0) << policy << " " << field;
      EXPECT_NE(table.str().find(field), std::string::npos) << table.str();
    }
    EXPECT_LE(report["fields"]["moves"]["p90"].get<double>(), 40);
    EXPECT_GT(report["fields"]["moves"]["p10"].get<double>(), 0);
    EXPECT_GE(report["fields"]["highestCard"]["p10"].get<double>(), 4);
    EXPECT_GE(report["fields"]["level"]["p10"].get<double>(), 1);
    // Every figure of a game's console line, and the seed that deals it again.
    for (std::size_t g = 0; g < games.size(); ++g) {
      const auto& per = report["perGame"][g];
      EXPECT_EQ(per["seed"], 8 + g);
      EXPECT_EQ(per["clears2048"], games[g].clears);
      EXPECT_EQ(per["multiplier"], games[g].multiplier);
      EXPECT_EQ(per["earlyPopups"], games[g].earlyPopups);
      EXPECT_EQ(per["levelUps"].size(), static_cast<std::size_t>(games[g].level - games[g].startLevel));
    }
    // The pictures beside it.
    auto page = eng::files::ReadAll(dir / "report.html");
    ASSERT_TRUE(page) << policy;
    EXPECT_NE(page->find("<svg"), std::string::npos);
    EXPECT_NE(page->find("cascade --autoplay 1 --seed 9 --policy " + std::string(policy)), std::string::npos);
  }
}

// A 2048 clears its column and raises the multiplier by one: a new player's
// games count each, with the move of the first.
TEST(AutoplayReport, CountsEach2048AndTheMultiplierItRaised) {
  testsupport::QuietLog quiet;
  testsupport::TempDir dir("cascade-report-2048");
  // Seed 102 makes 2048s early (found by a run of the report).
  AutoplayOptions options{.games = 1, .seed = 102, .maxMoves = 140, .dataFolder = dir.path(), .newPlayerEachGame = true};
  auto games = Autoplay(options, nullptr);
  ASSERT_EQ(games.size(), 1u);
  ASSERT_GT(games[0].clears, 0) << "seed 102 no longer reaches 2048 in 140 moves; pick another";
  EXPECT_EQ(games[0].multiplier, 1 + games[0].clears);
  EXPECT_EQ(games[0].highestValue, 11);
  EXPECT_GT(games[0].first2048Move, 0);
  EXPECT_LE(games[0].first2048Move, games[0].moves);
}

// The page draws what the JSON holds: scores across decades on a log axis,
// a games table whose lines play each game again.
TEST(AutoplayReport, ThePageDrawsScoresOnALogAxisAndListsEverySeed) {
  nlohmann::json report = {{"policy", "simple"}, {"games", 3}, {"gameOvers", 3}, {"clears2048", 1},
                           {"gamesWith2048", 1}, {"highestMultiplier", 2}};
  for (auto [seed, score, moves] : {std::tuple{41, 12, 30}, std::tuple{42, 1500, 90}, std::tuple{43, 180000, 400}})
    report["perGame"].push_back({{"seed", seed}, {"score", score}, {"moves", moves}, {"startLevel", 1},
                                 {"levelUps", {10, 50}}, {"level", 3}, {"themesUnlocked", 2},
                                 {"first2048Move", seed == 43 ? nlohmann::json(120) : nlohmann::json()}});
  const std::string page = AutoplayReportPage(report);
  // Ticks at each power of ten the scores span, and one bar per game.
  for (const char* tick : {">10<", ">100<", ">1000<", ">10000<", ">100000<"})
    EXPECT_NE(page.find(tick), std::string::npos) << tick;
  EXPECT_NE(page.find("15000 times the lowest"), std::string::npos);
  EXPECT_NE(page.find("2 of 3 games made no 2048"), std::string::npos);
  for (int seed : {41, 42, 43})
    EXPECT_NE(page.find("cascade --autoplay 1 --seed " + std::to_string(seed) + " --policy simple"), std::string::npos);
  EXPECT_EQ(AutoplayReportPagePath("out/report.json"), "out/report.html");
  EXPECT_EQ(AutoplayReportPagePath("report"), "report.html");
}
