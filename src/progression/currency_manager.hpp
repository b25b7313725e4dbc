#pragma once
// The diamond balance paid by Diamond cards.
#include "platform/core/component.hpp"

namespace cascade {

class CurrencyManager : public eng::Component {
 public:
  int m_diamondsOnDiamondCard = 5;

  void Start() override;
  void GainDiamonds(int amount);
  int balance() const { return balance_; }

 private:
  int balance_ = 0;
};

}  // namespace cascade
