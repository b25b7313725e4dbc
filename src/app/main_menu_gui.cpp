/*
 * Passes the menu's actions on to the app-wide Global and to the challenges panel, skipping either
 * when it is absent; a themed game has its regular mode set before it starts.
 */
#include "app/main_menu_gui.hpp"

#include "app/global.hpp"
#include "platform/core/game_object.hpp"
#include "platform/services/publisher.hpp"

namespace cascade {

void MainMenuGUI::Start() {
  if (ChallengesPanel) ChallengesPanel->InitializeAll();
}

void MainMenuGUI::LoadGameWithTheme() {
  SetGameModeRegular();
  if (Global::instance) Global::instance->StartGameWithThemeUI();
}

void MainMenuGUI::SetGameModeRegular() {
  if (Global::instance) Global::instance->SetGameModeRegular();
}

void MainMenuGUI::ShowChallengesUI() {
  if (!ChallengesPanel) return;
  ChallengesPanel->Show();
  eng::PublisherSdk::Get().HideCrossPromo();
}

}  // namespace cascade
