#pragma once
// The diamond counters: the game screen's, with its icon and the flying
// diamond's template, and the main menu's, each with a currency manager.
#include "scenes/scene_data.hpp"

namespace cascade {

class GUIMan;
namespace ui {
class Nodes;
}

// hudNodes: the HUD's top nodes (the counter, the score the diamonds fly to,
// the best score); data: the game scene's.
void BuildGameCurrency(ui::Nodes& hudNodes, GUIMan& hud, const SceneData& data);
void BuildMenuCurrency(ui::Nodes& menuNodes, const SceneData& data);

}  // namespace cascade
