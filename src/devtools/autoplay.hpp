#pragma once
// Plays whole games with a policy as fast as the fixed clock allows: the soak
// test and the balance tool.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "board/board_rules.hpp"

namespace cascade {

struct AutoplayGame {
  std::uint64_t seed = 0;  // the deal: `--autoplay 1 --seed S` plays this game again
  int score = 0;
  int moves = 0;
  int highestValue = 1;  // the highest card of this game (11 once a 2048 formed)
  int clears = 0;        // cards that reached 2048 and cleared their column
  int first2048Move = -1;  // the move that made the first of them; -1: none
  int multiplier = 1;      // the score multiplier at the end of the game
  bool finished = false;  // reached game over (rather than the move cap)
  bool won = false;       // a challenge game that reached its goal
  double seconds = 0;     // game time it took, on the engine's clock
  // Balance figures: what a player meets along the way.
  int level = 1;           // level at the end of the game
  int startLevel = 1;      // level as the game began (a returning player's)
  std::vector<int> levelUps;  // the move after which each level was reached
  int themesUnlocked = 0;  // themes unlocked so far, on this data folder
  int popups = 0;          // popups shown during the game
  int earlyPopups = 0;     // of those, shown within the first kEarlyMoves moves
  static constexpr int kEarlyMoves = 50;
};

struct AutoplayOptions {
  int games = 1;
  // Game g (from 0) deals from seed + g, so a range of seeds can be split
  // over several processes.
  std::uint64_t seed = 1;
  int maxMoves = 3000;
  std::string dataFolder;  // empty: the current one
  std::string challenge;   // a challenge's UID: play that instead of regular games
  // Seconds a move waits before it is played: a player's pace, for timed challenges.
  float thinkSeconds = 0;
  std::string policy = "simple";  // see AutoplayPolicyNamed
  // Regular games each played by a new player in a scratch data folder of
  // their own, so a game's figures depend on its seed alone.
  bool newPlayerEachGame = false;
};

// A move: a column 0..3, the discard pile, or nothing to play yet.
constexpr int kDiscardMove = -1;
constexpr int kNoMove = -2;

// What a policy sees: the board as a value and the numbers the rules deal
// and place with.
struct PolicyView {
  BoardState board;
  std::array<bool, kBoardColumns> locked{};
  int maxColumnSize = 10;
  bool canDiscard = false;
  int multiplier = 1;
  std::array<int, 11> spawnChances{};
  int highestValue = 1;
  int spawnEqual = -1;  // 0 or more: deals are uniform over 2..64
};

class AutoplayPolicy {
 public:
  virtual ~AutoplayPolicy() = default;
  virtual int Choose(const PolicyView& view) = 0;
};

// "simple" (greedy on the card in hand) or "lookahead" (expectation over the
// deal, a few cards deep); null for another name.
std::unique_ptr<AutoplayPolicy> AutoplayPolicyNamed(const std::string& name, int depth = 3);

class GameManager;
// What the policy sees of a live game.
PolicyView ViewOf(const GameManager& gm);

// The chance of each value (index 1..11) for the next dealt card, high cards
// and power-ups aside.
std::array<double, 12> DealOdds(const PolicyView& view);

std::vector<AutoplayGame> Autoplay(const AutoplayOptions& options, std::ostream* report);

// The spread of the games (quantiles 10/25/50/75/90 and mean of each figure)
// and each game's figures as JSON to path, the same as pictures in an HTML
// page beside it (AutoplayReportPage), and a short table to table; false when
// either cannot be written.
bool WriteAutoplayReport(const std::vector<AutoplayGame>& games, const std::string& policy, const std::string& path,
                         std::ostream& table);
// The page beside a report: path with .html for its .json (or added).
std::string AutoplayReportPagePath(const std::string& path);
// The report's JSON drawn for a designer: a log-scale score histogram, how
// many games survive to each move, the level over moves, the first 2048's
// move, themes over games, and every game's seed with the line that plays it
// again. Self-contained (inline SVG, no scripts).
std::string AutoplayReportPage(const nlohmann::json& report);

}  // namespace cascade
