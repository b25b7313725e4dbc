#include "progression/card_multiplier_alt.hpp"

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderers.hpp"
#include "platform/store/player_prefs.hpp"
#include "progression/level_system.hpp"

namespace cascade {

void CardMultiplierAlt::Start() { originPos = transform().position(); }

void CardMultiplierAlt::Store() const {
  // Challenges read the multiplier but never change it.
  if (Global::GameMode == eGameMode::regular) eng::PlayerPrefs::SetInt("Multiplier", multiplier);
}

void CardMultiplierAlt::ShowBody(bool on) {
  if (body) body->gameObject()->SetActive(on);
}

void CardMultiplierAlt::SetMultiplier(int m) {
  multiplier = m;
  Store();
  UpdateValue();
}

void CardMultiplierAlt::UpdateValue() {
  if (multiplier < 2) {
    ShowBody(false);
    return;
  }
  ShowBody(true);
  UpdateColor();
  if (score) score->text = eng::Str("x", multiplier);
}

void CardMultiplierAlt::IncrementMultiplier() {
  ++multiplier;
  Store();
  if (multiplier > 1) {
    ShowBody(true);
    UpdateValue();
  }
}

void CardMultiplierAlt::SetTextForAnimation() {
  ShowBody(true);
  bool bonus = multiplier < 2;
  if (Bonus) Bonus->SetEnabled(bonus);
  if (score) score->SetEnabled(!bonus);
}

void CardMultiplierAlt::EnableBodyForAnimation() { ShowBody(true); }

void CardMultiplierAlt::UpdateColor() {
  if (!body) return;
  if (auto* lvl = Singleton<LevelSystem>::instance()) body->color = lvl->GetCurrentLevelColor();
}

}  // namespace cascade
