/*
 * Passes theme unlocks on to the PopupManager singleton; while no manager exists, each function
 * here does nothing or answers false.
 */
#include "themes/theme_popups.hpp"

#include <algorithm>

#include "app/singleton.hpp"
#include "popups/popup_manager.hpp"

namespace cascade {

void ShowThemeUnlockPopup(const Theme& theme) {
  if (auto* popups = Singleton<PopupManager>::instance()) popups->ShowThemeUnlockPanel(theme);
}

void ReleaseThemeUnlockPopup(const Theme& theme) {
  auto* popups = Singleton<PopupManager>::instance();
  if (!popups) return;
  auto& list = popups->PendingThemes;
  // Entries are matched by address, so an equal copy of the theme would not be found.
  if (auto it = std::find(list.begin(), list.end(), &theme); it != list.end()) list.erase(it);
}

bool DefaultThemePopupsEnabled() {
  auto* popups = Singleton<PopupManager>::instance();
  return popups && popups->EnableDefaultThemePopups;
}

}  // namespace cascade
