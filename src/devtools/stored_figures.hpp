#pragma once
// What a relaunch loads, as the few figures a kill soak compares: the board,
// score and level (the saved game), total, best and balance (the preferences).
// The same line from the live game (the driver's `stored`, after a pause: what
// the pause made durable) and from a data folder (`--check-data`).
#include <optional>

#include <nlohmann/json.hpp>

#include "board/main_save.hpp"

namespace eng {
class PreferenceStore;
}

namespace cascade {

class GameManager;

// The regular game on screen; elsewhere (the menu, a challenge) the saved game
// on disk, which is then all of the regular game there is, beside the
// preferences as the app holds them.
nlohmann::json FiguresOfApp(const GameManager* gm);
// save: the loaded MainSave, absent for a first launch.
nlohmann::json FiguresOnDisk(const std::optional<MainSave>& save, const eng::PreferenceStore& prefs);

}  // namespace cascade
