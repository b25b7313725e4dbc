#pragma once
// The scene builders. Each scene reads its data once ("scenes/game.json",
// "scenes/main_menu.json") and hands it to the builders of its parts.
#include <functional>

#include "platform/core/engine.hpp"
#include "scenes/scene_data.hpp"

namespace cascade {

inline constexpr const char* kMainMenuScene = "1_Main_Menu";
inline constexpr const char* kGameScene = "2_Game_Phone";

// Makes the app root unless one already lives.
void BuildAppRoot();
// The main camera from a scene's "camera" data.
void BuildMainCamera(const SceneData& camera);
void BuildGameScene(eng::Scene& scene);
void BuildMainMenuScene(eng::Scene& scene);
void BuildLevelUi(class GameManager& gm, eng::GameObject* hudCanvasRoot, const SceneData& data);
// Theme list, locked-theme panel, unlock popup, decoration, banner strip and
// the HUD's aspect targets (theme_ui.cpp).
void BuildThemeUi(class GameManager& gm, class GUIMan& hud, eng::GameObject* hudCanvasRoot, const SceneData& data);
// The developer panel and its HUD button (dev_ui.cpp).
void BuildDevPanel(class GUIMan& hud, eng::GameObject* hudCanvasRoot, const SceneData& devPanel);
// The main menu's decoration behind everything, and the banner strip.
void BuildMenuDecal();
void BuildBannerBackground();
// The main menu's settings, hidden, on the menu canvas (settings_ui.cpp).
void BuildSettingsPanel(eng::GameObject* canvasRoot, const SceneData& data, std::function<void()> openThemes,
                        std::function<void()> afterWipe);
// The main menu's leaderboard panel (scene data "leaderboard"), closed at first.
void BuildLeaderboardPanel(eng::GameObject* canvasRoot, const SceneData& data);
// The consent panel the publisher service asks with, on a canvas of its own.
void BuildConsentUi();
void RegisterScenes(eng::Engine& e);

}  // namespace cascade
