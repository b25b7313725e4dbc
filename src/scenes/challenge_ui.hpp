#pragma once
// The challenge screens, laid out by "scenes/challenges.json": the list with
// its info panel, in the main menu and behind the pause menu, and in a
// challenge game the progress bar, the cards and time counters and the result
// popup.
namespace eng {
class GameObject;
}

namespace cascade {

class GameManager;
class GUIMan;
class LevelManager;
class MainMenuGUI;

// The lists stand on a canvas of their own, as tall on a tablet as on a phone.
// The main menu's list.
void BuildChallengeMenu(MainMenuGUI& menu, LevelManager& levels);
// The HUD's share: the list over the pause menu, the challenge counters and
// the progress bar in hudRoot, the result popup.
void BuildChallengeHud(GameManager& gm, GUIMan& hud, eng::GameObject* hudRoot, LevelManager* levels);

}  // namespace cascade
