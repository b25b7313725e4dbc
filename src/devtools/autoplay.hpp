#pragma once
// Plays whole games with a simple policy as fast as the fixed clock allows:
// the soak test and the balance tool.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace cascade {

struct AutoplayGame {
  int score = 0;
  int moves = 0;
  int highestValue = 1;
  int clears = 0;  // cards that reached 2048
  bool finished = false;  // reached game over (rather than the move cap)
  bool won = false;       // a challenge game that reached its goal
  // Balance figures: what a player meets along the way.
  int level = 1;           // level at the end of the game
  int themesUnlocked = 0;  // themes unlocked so far, on this data folder
  int popups = 0;          // popups shown during the game
  int earlyPopups = 0;     // of those, shown within the first kEarlyMoves moves
  static constexpr int kEarlyMoves = 50;
};

struct AutoplayOptions {
  int games = 1;
  std::uint64_t seed = 1;
  int maxMoves = 3000;
  std::string dataFolder;  // empty: the current one
  std::string challenge;   // a challenge's UID: play that instead of regular games
  // Seconds a move waits before it is played: a player's pace, for timed challenges.
  float thinkSeconds = 0;
};

class GameManager;
// The policy's move for the front card: a column 0-3, -1 the discard pile,
// -2 none now.
int ChooseColumn(const GameManager& gm);

std::vector<AutoplayGame> Autoplay(const AutoplayOptions& options, std::ostream* report);

}  // namespace cascade
