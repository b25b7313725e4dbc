// The same seed plays the same game: nothing a finished run leaves behind in
// the process (class-wide state, caches, the generator) may steer the next.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "devtools/autoplay.hpp"
#include "test_support.hpp"

using namespace cascade;

namespace {

using GameKey = std::tuple<int, int, int, int, bool, bool>;

std::vector<GameKey> PlayInFreshFolder(const std::string& challenge) {
  testsupport::TempDir dir("cascade-seed");
  AutoplayOptions options;
  options.games = 2;
  options.seed = 11;
  options.maxMoves = 90;
  options.dataFolder = dir.path();
  options.challenge = challenge;
  std::vector<GameKey> out;
  for (const AutoplayGame& g : Autoplay(options, nullptr))
    out.emplace_back(g.score, g.moves, g.highestValue, g.clears, g.finished, g.won);
  return out;
}

}  // namespace

TEST(Determinism, ASeedPlayedTwiceInOneProcessGivesTheSameMovesAndScore) {
  testsupport::QuietLog quiet;
  // A regular game, then a challenge ("Wild Ride": wild cards in the deal).
  for (const std::string challenge : {"", "8dd5a3c41baae9c"}) {
    std::vector<GameKey> first = PlayInFreshFolder(challenge);
    std::vector<GameKey> second = PlayInFreshFolder(challenge);
    ASSERT_EQ(first.size(), 2u) << challenge;
    EXPECT_GT(std::get<1>(first[0]), 0) << challenge;
    EXPECT_EQ(first, second) << challenge;
  }
}
