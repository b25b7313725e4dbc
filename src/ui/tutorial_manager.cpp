/*
 * Turns theme changes and direct requests into tutorial popups. It only reads the seen keys;
 * InteractiveTutorialPanel::Set writes them when a tutorial is asked for. Requests go through
 * ShowTutorial, which does nothing without a PopupManager.
 */
#include "ui/tutorial_manager.hpp"

#include <string_view>

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/ui.hpp"
#include "themes/theme_selector.hpp"
#include "popups/popup_manager.hpp"

namespace cascade {

namespace {

bool Seen(const char* key) { return eng::PlayerPrefs::GetInt(key, 0) == 1; }

// The result is a view into the caller's text, so it must not outlive it. For two spaces,
// "Halloween" and a newline, first is 2 and the last kept index 10, giving 10 - 2 + 1 = 9
// characters.
std::string_view Trimmed(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

// These keys must match the ones in the kTutorials table, or a tutorial would come back after
// being shown.
bool TutorialManager::TutorialSeen() { return Seen("TutorialSeen"); }
bool TutorialManager::ClassicSolitaireSeen() { return Seen("ClassicSolitaireSeen"); }
bool TutorialManager::HalloweenSeen() { return Seen("HalloweenSeen"); }
bool TutorialManager::CardRefreshSeen() { return Seen("CardRefreshSeen"); }

void TutorialManager::Start() {
  if (auto* themes = Global::Themes())
    themes->OnThemeSet.Subscribe([this](const Theme& theme) { OnThemeSet(theme); }, this);
}

void TutorialManager::OnDestroy() {
  if (auto* themes = Global::Themes()) themes->OnThemeSet.UnsubscribeOwner(this);
}

void TutorialManager::ShowTutorial(TutorialType type) {
  if (auto* popups = Singleton<PopupManager>::instance()) popups->ShowInteractiveTutorial(type);
}

void TutorialManager::OnThemeSet(const Theme& theme) {
  if (backgroundImage) backgroundImage->color = theme.PrimaryColor;
  if (border) border->color = theme.SecondaryColor;
  if (tutorialText) tutorialText->color = theme.SecondaryColor;
  if (closeButtonBG) closeButtonBG->color = theme.SecondaryColor;
  // Exact and case-sensitive once the surrounding white space is gone.
  std::string_view name = Trimmed(theme.ThemeName);
  if (!ClassicSolitaireSeen() && name == "SolitaireClassic") ShowTutorial(TutorialType::ClassicSolitaire);
  if (!HalloweenSeen() && name == "Halloween") ShowTutorial(TutorialType::Halloween);
}

}  // namespace cascade
