#pragma once
// Experience and level. Power-up pools and the level-up sequence grow here.
#include <array>

#include "board/card_type.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"

namespace cascade {

class LevelSystem : public eng::Component {
 public:
  int XPCount = 0;
  int CurrentLevel = 1;
  bool UndoSpawned = false;
  eng::Event<> onLevelUp;
  // undo, wild, rocky, bomby, diamond
  std::array<int, 5> GetPowerupPoints() const { return powerupPoints_; }
  void SetPowerupPoints(const std::array<int, 5>& points) { powerupPoints_ = points; }

  void AddScore(int points) { XPCount += points; }
  // Also stores the level and its colour for the lose screen.
  void SetCurrentLevel(int level);
  // The type of the next dealt card; no power-up is unlocked yet.
  CardType GetCardTypeToSpawn() { return CardType::Normal; }
  eng::Color GetCurrentLevelColor() const;

 private:
  std::array<int, 5> powerupPoints_{};
};

}  // namespace cascade
