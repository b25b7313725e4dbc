// The HUD's theme UI and screen aspect operations, kept beside the themes
// they drive.
#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/ui.hpp"
#include "themes/aspect_ratio.hpp"
#include "themes/theme_panels.hpp"
#include "themes/theme_selector.hpp"
#include "ui/gui_man.hpp"
#include "popups/popup_manager.hpp"

namespace cascade {

void GUIMan::ModifyCanvasAspect() {
  auto settings = AspectRatioSettings::Load();
  if (!settings) return;
  settings->UpdateUI(eng::Camera::main(), mainCanvas.get(), gamePanel.get(), pauseBottomButtons.get(),
                     multiplierAlt ? &multiplierAlt->transform() : nullptr);
  // The aspect places the pause menu's bottom buttons; a lose menu on screen keeps its spread.
  if (menuSpread_ && pauseBottomButtons) pauseBottomButtons->anchoredPosition.y += kLoseBottomLift;
}

void GUIMan::StartThemes() {
  themeSelector = Global::Themes();
  themeSettings = themeSelector ? &themeSelector->GetThemeSettings() : nullptr;
  Show(ThemesContainer, false);
  if (ThemeLockedPanel) ThemeLockedPanel->gameObject()->SetActive(false);
  if (ThemesPanel) ThemesPanel->InitializeThemes(themeSettings ? &themeSettings->Themes : nullptr);
  if (Global::instance && Global::instance->startGameWithThemeUI) {
    Global::instance->startGameWithThemeUI = false;
    DisplayThemeUI(true);
  }
}

void GUIMan::DisplayThemeUI(bool display) {
  // The parts behind come back when the UI is closed, whichever way.
  for (auto& go : BackgroundUI)
    if (go) go->SetActive(!display);
  Show(ThemesContainer, display);
  // The board under the list takes no keys (or taps) while it is open: the
  // arrows move between its themes instead.
  if (auto* gm = GameManager::instance.get()) gm->BlockInput = display;
  DisplayCrossPromo(!display);
  if (auto* popups = eng::engine().FindObjectOfType<PopupManager>(true)) popups->HoldTutorials(display);
  if (!ThemesPanel) return;
  if (display) ThemesPanel->UpdatePanel();
  ThemesPanel->gameObject()->SetActive(display);
}

void GUIMan::CloseThemeUI() {
  for (auto& go : BackgroundUI)
    if (go) go->SetActive(true);
  Show(ThemesContainer, false);
  if (ThemeLockedPanel) ThemeLockedPanel->gameObject()->SetActive(false);
  // Unblocked first: a tutorial that was held shows now and blocks the board again.
  if (auto* gm = GameManager::instance.get()) gm->BlockInput = false;
  if (auto* popups = eng::engine().FindObjectOfType<PopupManager>(true)) popups->HoldTutorials(false);
}

void GUIMan::DisplayThemeLockedPanel(const Theme& theme) {
  if (ThemeLockedPanel) ThemeLockedPanel->Show(&theme);
}

}  // namespace cascade
