// The same seed plays the same game: nothing a finished run leaves behind in
// the process (class-wide state, caches, the generator) may steer the next.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "devtools/autoplay.hpp"
#include "board_support.hpp"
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

// Bursts and shakes draw from their own generator: a game played with every
// effect off deals exactly the cards it deals with them on.
TEST(Determinism, EffectsOnScreenDoNotChangeTheDeal) {
  testsupport::QuietLog quiet;
  auto play = [](bool effects) {
    testsupport::TempDir dir("cascade-fx-deal");
    Driver d(dir.path(), 23);
    testsupport::StartPlainGame(d);
    GameManager* gm = d.game();
    gm->play.MergeExplosions = gm->play.PowerUpExplosions = effects;
    std::vector<nlohmann::json> decks;
    for (int move = 0; move < 24; ++move) {
      d.Drag(move % 4);
      d.Settle();
      decks.push_back(d.State()["decks"]);
    }
    return decks;
  };
  EXPECT_EQ(play(true), play(false));
}
