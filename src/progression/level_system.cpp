#include "progression/level_system.hpp"

#include "app/global.hpp"
#include "themes/theme_selector.hpp"

namespace cascade {

eng::Color LevelSystem::GetCurrentLevelColor() const {
  if (!Global::instance || !Global::instance->themes) return eng::Color::White();
  const auto& colors = Global::instance->themes->GetCurrentTheme().CardColors;
  if (colors.empty()) return eng::Color::White();
  return colors[(CurrentLevel - 1) % colors.size()];
}

}  // namespace cascade
