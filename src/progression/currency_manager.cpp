#include "progression/currency_manager.hpp"

#include "app/global.hpp"
#include "platform/core/log.hpp"

namespace cascade {

void CurrencyManager::Start() {
  if (Global::instance) {
    Global::instance->currencyManager = this;
    BoardCurrency::registered = this;
  }
}

void CurrencyManager::GainDiamonds(int amount) {
  balance_ += amount;
  eng::Log::Info(eng::Str("Diamonds gained: ", amount));
}

}  // namespace cascade
