#pragma once
// The app root: created with the first scene, kept across scene loads, and
// the registry through which every manager is reached.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace cascade {

class GameManager;
class ThemeSelector;
class SoundSystem;
class VibrationManager;
class CurrencyManager;
class LevelManager;
class GUIMan;

enum class eGameMode : int { regular = 0, challenge = 1 };

class Global : public eng::Component {
 public:
  static eng::Ref<Global> instance;
  static constexpr int cardsInDeck = 11;
  // Lives in memory only: each launch starts in a regular game.
  static eGameMode gameMode;

  eng::Ref<LevelManager> levelManager;
  eng::Ref<VibrationManager> vibration;
  eng::Ref<SoundSystem> sound;
  eng::Ref<CurrencyManager> currencyManager;
  eng::Ref<::cascade::GUIMan> GUIMan;
  eng::Ref<GameManager> gameManger;
  eng::Ref<ThemeSelector> themes;

  void Awake() override;
  void Start() override;
};

}  // namespace cascade
