#pragma once
// The diamond balance paid by Diamond cards, its counters on the game and menu
// screens, and the diamonds that fly to the score with each payout.
#include <string>

#include "board/board_services.hpp"
#include "platform/core/prefab.hpp"

namespace eng {
class GameObject;
class Text;
class Transform;
}  // namespace eng

namespace cascade {

class CurrencyManager : public BoardCurrency {
 public:
  eng::Ref<eng::Text> gamePanelCurency, menuPanelCurrency;
  eng::Ref<eng::GameObject> gamePanelContainer, menuPanelContainer;
  eng::Ref<eng::GameObject> highscore;
  int m_diamondsOnDiamondCard = 25;
  eng::PrefabRef m_diamondObj;
  eng::Ref<eng::GameObject> m_gameDiamondIcon;
  eng::Ref<eng::GameObject> m_transInGameScore;
  float m_diamondDelay = 0.1f;
  float m_inGameDiamondSpeed = 100;
  float m_inGameDistCheck = 1;
  float m_diamondChunkDivision = 5;
  int m_tempCurrentDiamonds = 0;
  // Diamonds earn and buy things, and the counters are in view: off, the
  // counters stay hidden and only Diamond cards pay, as the game first had it.
  bool economy = true;

  static inline const std::string creditsKey = "twenty48Credits";
  // The store's balance and the payouts waiting for the board to be saved.
  static int Balance();

  void Start() override;
  void GainDiamonds(int diamondAmount);
  void DiamondsVFX(const eng::PrefabRef& diamondObj, int diamondAmount, eng::Vec3 spawnPos,
                   const eng::GameObject* transScore);
  void UpdateCurrencyUI() override;
  void UpdateCurrencyUIChunk(int diamondChunk) override;
  void StopAnimation();
  void PayDiamondCard(eng::Vec3 spawnPos) override;
  void LandPayouts() override;
  bool Economy() const override { return economy; }
  int Diamonds() const override { return Balance(); }
  void Reward(int diamonds) override;
  bool Spend(int diamonds) override;

 private:
  void ShowOnCounters(int diamonds);
  int unsavedPayouts_ = 0;
};

}  // namespace cascade
