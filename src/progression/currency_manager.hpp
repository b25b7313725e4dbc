#pragma once
// The diamond balance paid by Diamond cards.
#include "board/board_services.hpp"

namespace cascade {

class CurrencyManager : public BoardCurrency {
 public:
  int m_diamondsOnDiamondCard = 5;

  void Start() override;
  int DiamondsOnDiamondCard() const override { return m_diamondsOnDiamondCard; }
  void GainDiamonds(int amount) override;
  int balance() const { return balance_; }

 private:
  int balance_ = 0;
};

}  // namespace cascade
