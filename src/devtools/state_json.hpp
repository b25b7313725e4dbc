#pragma once
// What a player would see, as JSON: the board value and a description from
// each manager. The driver's `state` prints it; tests and tools read it.
#include <nlohmann/json.hpp>

#include "board/board_rules.hpp"

namespace eng {
class Engine;
struct FrameRecord;
}

namespace cascade {

class GameManager;
class LevelSystem;
class PopupManager;
class ThemeSelector;
class ChallengeManager;
class SoundSystem;
class VibrationManager;

nlohmann::json Describe(const CardFace& card);
nlohmann::json Describe(const BoardState& board);
nlohmann::json Describe(const GameManager& gm);
nlohmann::json Describe(const LevelSystem& levels);
nlohmann::json Describe(const PopupManager& popups);
nlohmann::json Describe(const ThemeSelector& themes);
nlohmann::json Describe(const ChallengeManager& challenges);
// Each with what it played since its journal was last taken.
nlohmann::json Describe(const SoundSystem& sound);
nlohmann::json Describe(const VibrationManager& vibration);
// What the drawn frame shows, by the node that draws it: every text, every
// filled bar, and the colour of every other canvas image (panels, buttons,
// close controls). Read from the draw list the renderers execute, so it holds
// what reached the screen, not what the fields behind it say.
nlohmann::json Describe(const eng::FrameRecord& frame, const eng::Engine& engine);
// Everything above that the running game has, with the scene, the screen and
// the save files.
nlohmann::json DescribeGame(const eng::Engine& engine);

}  // namespace cascade
