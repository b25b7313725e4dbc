/*
 * Sets the regular mode and DailyDeal::day before asking for the game scene, which Global or the
 * LevelManager then loads, and fills and opens the challenge list when there is one.
 */
#include "app/main_menu_gui.hpp"

#include "app/global.hpp"
#include "app/level_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/services/publisher.hpp"
#include "services/daily_deal.hpp"

namespace cascade {

void MainMenuGUI::Start() {
  if (ChallengesPanel) ChallengesPanel->InitializeAll();
}

void MainMenuGUI::LoadGameWithTheme() {
  SetGameModeRegular();
  // Emptied so that a day set by PlayDaily does not carry over into this game.
  DailyDeal::day.clear();
  if (Global::instance) Global::instance->StartGameWithThemeUI();
}

void MainMenuGUI::PlayDaily() {
  SetGameModeRegular();
  DailyDeal::day = DailyToday();
  if (Global::Scenes()) Global::Scenes()->LoadGame();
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
