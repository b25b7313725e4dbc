#include "progression/level_system.hpp"

#include "app/global.hpp"

#include <nlohmann/json.hpp>

#include "platform/store/player_prefs.hpp"
#include "themes/theme_selector.hpp"

namespace cascade {

void LevelSystem::SetCurrentLevel(int level) {
  CurrentLevel = level < 1 ? 1 : level;
  eng::PlayerPrefs::SetInt("Level", CurrentLevel);
  eng::Color c = GetCurrentLevelColor();
  eng::PlayerPrefs::SetString("LevelColor", nlohmann::json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}.dump());
}

eng::Color LevelSystem::GetCurrentLevelColor() const {
  if (!Global::instance || !Global::instance->themes) return eng::Color::White();
  const auto& colors = Global::instance->themes->GetCurrentTheme().CardColors;
  if (colors.empty()) return eng::Color::White();
  return colors[(CurrentLevel - 1) % colors.size()];
}

}  // namespace cascade
