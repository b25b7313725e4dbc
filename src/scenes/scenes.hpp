#pragma once
#include "platform/core/engine.hpp"

namespace cascade {

inline constexpr const char* kMainMenuScene = "1_Main_Menu";
inline constexpr const char* kGameScene = "2_Game_Phone";

// Makes the app root unless one already lives.
void BuildAppRoot();
void BuildGameScene(eng::Scene& scene);
void BuildMainMenuScene(eng::Scene& scene);
void BuildLevelUi(class GameManager& gm, eng::GameObject* hudCanvasRoot);
// Theme list, locked-theme panel, unlock popup, decoration, banner strip, the
// pause menu's theme button and the HUD's aspect targets (theme_ui.cpp).
void BuildThemeUi(class GameManager& gm, class GUIMan& hud, eng::GameObject* hudCanvasRoot);
// The main menu's decoration behind everything, and the banner strip.
void BuildMenuDecal();
void BuildBannerBackground();
void RegisterScenes(eng::Engine& e);

}  // namespace cascade
