#pragma once
// The app root: created with the first scene, kept across scene loads, and
// the registry through which every manager is reached.
#include <optional>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace cascade {

class GameManager;
class ThemeSelector;
class SoundSystem;
class VibrationManager;
class CurrencyManager;
class LevelManager;
class GUIMan;
class SocialMan;
class ChallengeManager;

enum class eGameMode : int { regular = 0, challenge = 1 };

// What the app root forwards to the diamond counters. The currency manager
// sits floors above the app root, so it registers through this at its start step.
class CurrencyRoutes : public eng::Component {
 public:
  static inline eng::Ref<CurrencyRoutes> registered;
  virtual void UpdateCurrencyUI() = 0;
  virtual void UpdateCurrencyUIChunk(int diamondChunk) = 0;
  // Diamonds earn and buy things (challenge rewards, the shop): scene data, on by default.
  virtual bool Economy() const = 0;
  virtual int Diamonds() const = 0;
  // A reward with no card to fly from: stored at once, the counters count it in.
  virtual void Reward(int diamonds) = 0;
  // Takes the price from the balance; false, and nothing taken, when it falls short.
  virtual bool Spend(int diamonds) = 0;
};

class Global : public eng::Component {
 public:
  eng::Ref<LevelManager> levelManager;
  eng::Ref<VibrationManager> vibration;
  eng::Ref<SoundSystem> sound;
  eng::Ref<SocialMan> socialMan;
  eng::Ref<ChallengeManager> challenges;
  eng::Ref<CurrencyManager> currencyManager;
  eng::Ref<::cascade::GUIMan> GUIMan;
  eng::Ref<GameManager> gameManger;
  eng::Ref<ThemeSelector> themes;
  float networkCheckTimer = 1;
  bool enableMarloxAB = false;
  bool startGameWithThemeUI = false;
  bool m_cameFromChallenge = false;

  static eng::Ref<Global> instance;
  static constexpr int cardsInDeck = 11;
  static inline int gameSessions = 0;
  static inline const std::string gameSessionKey = "GameSession";
  // Lives in memory only: each launch starts in a regular game.
  static eGameMode GameMode;
  static inline bool MarloxAdAvailable = false;

  void Awake() override;
  void Start() override;
  void Update() override;

  static bool IsGameModeRegular() { return GameMode == eGameMode::regular; }
  static bool IsGameModeChallenge() { return GameMode == eGameMode::challenge; }
  void SetGameModeRegular() { GameMode = eGameMode::regular; }
  void SetGameModeChallenge() { GameMode = eGameMode::challenge; }
  static void GameSessionComplete();
  static int GetGameSession() { return gameSessions; }
  static std::string GenerateUID();
  static bool UseAB(const std::string& abName);
  void StartGameWithThemeUI();
  // Asks whether an advert can be had now, and again at the usual pace from here.
  void RestartNetworkAdCheck();
  void UpdateCurrencyUI();
  void UpdateCurrencyUIChunk(int diamondChunk);

  // The registry, each read as absent when the app root or the manager is gone.
  static ThemeSelector* Themes() { return instance ? instance->themes.get() : nullptr; }
  static SoundSystem* Sounds() { return instance ? instance->sound.get() : nullptr; }
  static VibrationManager* Vibrations() { return instance ? instance->vibration.get() : nullptr; }
  static SocialMan* Social() { return instance ? instance->socialMan.get() : nullptr; }
  static CurrencyManager* Currency() { return instance ? instance->currencyManager.get() : nullptr; }
  static ::cascade::GUIMan* Hud() { return instance ? instance->GUIMan.get() : nullptr; }
  static GameManager* Game() { return instance ? instance->gameManger.get() : nullptr; }
  static LevelManager* Scenes() { return instance ? instance->levelManager.get() : nullptr; }
  static ChallengeManager* Challenges() { return instance ? instance->challenges.get() : nullptr; }

 private:
  eng::Routine NetworkAdCheck();
  std::optional<eng::RoutineId> networkCheck_;
};

}  // namespace cascade
