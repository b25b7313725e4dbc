#pragma once
// Holds what the drawn frame shows (the state's "drawn") against the model
// the state reports beside it. Each check has a name; a finding reads
// "<name>: <what differs>". Checks read only the state, so a tool can run
// them on a line it printed, and more invariants join the same list.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cascade {

struct StateCheck {
  std::string name;
  // Appends what it finds wrong, without the name; nothing when all is well.
  std::function<void(const nlohmann::json& state, std::vector<std::string>& found)> run;
};

// The HUD's score, best, level, undo count, discard slots and multiplier
// badge, each in the form the player reads (the short number form for score
// and best), the lose screen's score and best, and a challenge's cards left
// and clock. (The refresh button is left out: its look follows its stock at
// its next once-a-second refresh, by design.) The score and best are not compared while the score rolls
// towards its target. With the board at rest: each column holds the cards it
// counts, no card lies outside the columns and decks, an open popup shows its
// focus, and a full board with no move has the game-over offer.
const std::vector<StateCheck>& StateChecks();
std::vector<std::string> CheckState(const nlohmann::json& state);
// What lies open over the board ("advert", "popup NAME", "pause menu", ...); empty when nothing does.
std::string OpenOverBoard(const nlohmann::json& state);
// "check: ok", or "check: " and the findings joined by "; ".
std::string CheckLine(const std::vector<std::string>& found);

}  // namespace cascade
