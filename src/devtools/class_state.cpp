/*
 * Puts the game's static state back to its starting values: the preference store and publisher
 * settings are closed first, then the shared instances, game mode, deal day and custom deals are
 * cleared, and the developer panel's own state is reset last.
 */
#include "devtools/class_state.hpp"

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "platform/services/publisher_settings.hpp"
#include "platform/store/player_prefs.hpp"
#include "services/daily_deal.hpp"
#include "themes/theme_components.hpp"
#include "ui/dev_panel.hpp"

namespace cascade {

void ResetClassState() {
  eng::PlayerPrefs::Close();
  eng::PublisherSettings::UnloadAll();
  Global::instance.reset();
  Global::GameMode = eGameMode::regular;
  DailyDeal::day.clear();
  Global::gameSessions = 0;
  Global::MarloxAdAvailable = false;
  BannerBackgroundDontDestroy::instance.reset();
  GameManager::instance.reset();
  GameSession::registered.reset();
  GameManager::highestValue = 1;
  GameManager::customSpawnCard = false;
  GameManager::customSpawnCount = 0;
  GameManager::customSpawnCards.clear();
  GameManager::customSpawnCardTypes.reset();
  ResetDevPanelClassState();
}

}  // namespace cascade
