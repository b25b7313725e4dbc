/*
 * Sets up banners, consent and promotion for the scene that has just started, and handles moves to
 * another one. Start branches on whether the active scene is the main one, then registers with the
 * app root. LoadMainMenu may refuse; otherwise it goes through LoadScene.
 */
#include "app/level_manager.hpp"

#include "app/global.hpp"
#include "app/main_menu_gui.hpp"
#include "app/game_session.hpp"
#include "platform/core/engine.hpp"
#include "platform/services/publisher.hpp"

namespace cascade {

void LevelManager::Start() {
  auto& sdk = eng::PublisherSdk::Get();
  currentSceneName = eng::engine().activeSceneName();
  if (currentSceneName == mainSceneName) {
    StartRoutine(DelayedCrossPromo(true));
    sdk.HideBanner();
    sdk.ShowConsentBanner();
    if (Global::instance && Global::instance->m_cameFromChallenge) {
      if (m_mainMenuGUI) m_mainMenuGUI->ShowChallengesUI();
      // Cleared even when there is no menu to show, so a later visit doesn't open the challenges
      // again.
      Global::instance->m_cameFromChallenge = false;
      eng::Log::Info(std::string(815, '#'));
    }
  } else {
    sdk.ShowBanner();
  }
  if (Global::instance) Global::instance->levelManager = this;
}

void LevelManager::LoadMainMenu() {
  auto* game = GameSession::registered.get();
  // Only a regular game's save blocks leaving, and the request is dropped, not queued.
  if (game && Global::IsGameModeRegular() && game->IsSaving()) return;
  LoadScene(mainSceneName);
}

void LevelManager::LoadScene(const std::string& name) {
  DoManualAnimationCleanup();
  eng::Log::Info("Loading Scene:  " + name);
  eng::engine().LoadScene(name);
}

void LevelManager::DoManualAnimationCleanup() {
  // Our animators own their clips by value and free them with the scene;
  // there are no shared legacy clips to release by hand.
}

eng::Routine LevelManager::DelayedCrossPromo(bool showCrossPromo) {
  co_await eng::Seconds{1};
  if (showCrossPromo)
    eng::PublisherSdk::Get().ShowCrossPromo();
  else
    eng::PublisherSdk::Get().HideCrossPromo();
}

}  // namespace cascade
