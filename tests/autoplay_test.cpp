// A soak: whole turns one after another, popups and all, as the autoplay
// policy plays them.
#include <gtest/gtest.h>

#include "devtools/autoplay.hpp"
#include "test_support.hpp"

using namespace cascade;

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
  EXPECT_GE(games[0].highestValue, 7);
}
