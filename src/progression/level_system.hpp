#pragma once
// Experience and level: every move adds experience, a full level raises the
// level and queues its panel, and from their unlock levels on the experience
// also feeds the pools from which Undo, Wild and Bomby cards are dealt.
#include <array>
#include <string>
#include <vector>

#include "board/board_services.hpp"
#include "board/card_type.hpp"
#include "board/card_types.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace cascade {

class LevelPanel;
class LevelUpPanel;
class LevelChallenge;
class Theme;

// One row of the experience table; lookups go by the row's position.
struct LevelData {
  int Level = 0;
  double XP = 0;
};

class LevelSystem : public BoardLevels {
 public:
  std::vector<eng::Color> LevelColors;
  // Each power-up type's unlock level, dealing tuning, icon and pool, by
  // PowerUpIndex; the scene data's "UndoUnlockLevel", "WildPercentage",
  // "BombyIcon" ... and "EnableBombCard" fill it.
  PowerUpTable PowerUps = DefaultPowerUps();
  std::vector<LevelData> Levels;
  // An Undo card has been dealt and has not merged yet.
  bool UndoSpawned = false;
  int infiniteStartLevel = 20;
  int incrementScore = 10000;
  int CurrentLevel = 1;
  int XPCount = 0;
  eng::Ref<::cascade::LevelUpPanel> LevelUpPanel;
  eng::Ref<::cascade::LevelPanel> LevelPanel;
  // Challenge mode's settings and its progress bar; absent until a challenge
  // manager provides them. It outlives the scene.
  LevelChallenge* challenge = nullptr;
  float levelUpAdTimer = 120;
  float currentLevelTimer = 0;
  bool TestMode = false;
  eng::Event<> onLevelUp;

  PowerUpRules& Rules(CardType type) { return PowerUps[*PowerUpIndex(type)]; }
  const PowerUpRules& Rules(CardType type) const { return PowerUps[*PowerUpIndex(type)]; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void AddScore(double score) override;
  int GetNextLevelXP() const;
  void SetCurrentLevel(int level) override;
  void UpdateUI();
  eng::Color GetLevelColor(int level) const;
  eng::Color GetCurrentLevelColor() const { return GetLevelColor(CurrentLevel - 1); }
  void UpdateTheme(const Theme& theme);
  void ShowLevelUpPanel(CardType type);
  void AddPointsTowardsPowerUps(int points);
  CardType GetCardTypeToSpawn() override;
  // The level system deals the type in kCardTypes's row i (the Diamond only while diamonds earn and buy).
  static bool Dealt(std::size_t i);
  // The card type a level-up to that level presents (Normal: none).
  CardType PresentedAt(int level) const;
  PowerUpPoints GetPowerupPoints() const override;
  void SetPowerupPoints(const PowerUpPoints& points) override;

  // The board's view of the fields above.
  int GetCurrentLevel() const override { return CurrentLevel; }
  int GetXPCount() const override { return XPCount; }
  void SetXPCount(int xp) override { XPCount = xp; }
  void SetUndoSpawned(bool spawned) override { UndoSpawned = spawned; }
  eng::Event<>& LevelUpEvent() override { return onLevelUp; }

 private:
  bool Regular() const;
};

}  // namespace cascade
