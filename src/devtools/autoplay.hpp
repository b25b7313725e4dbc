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
};

struct AutoplayOptions {
  int games = 1;
  std::uint64_t seed = 1;
  int maxMoves = 3000;
  std::string dataFolder;  // empty: the current one
};

std::vector<AutoplayGame> Autoplay(const AutoplayOptions& options, std::ostream* report);

}  // namespace cascade
