#pragma once
#include "platform/core/engine.hpp"

namespace cascade {

inline constexpr const char* kMainMenuScene = "1_Main_Menu";
inline constexpr const char* kGameScene = "2_Game_Phone";

// Makes the app root unless one already lives.
void BuildAppRoot();
void BuildGameScene(eng::Scene& scene);
void BuildMainMenuScene(eng::Scene& scene);
void RegisterScenes(eng::Engine& e);

}  // namespace cascade
