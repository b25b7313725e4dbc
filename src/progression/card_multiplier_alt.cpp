/*
 * Keeps the score multiplier, stores each change made through SetMultiplier or
 * IncrementMultiplier, and shows it on a badge once it reaches 2. AnimateMultiplier flies the
 * badge from the middle to the resting place that Start recorded, so Start has to run first.
 */
#include "progression/card_multiplier_alt.hpp"

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "feedback/feedback.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderers.hpp"
#include "platform/tween/tween.hpp"
#include "progression/level_system.hpp"
#include "services/player_prefs_manager.hpp"

namespace cascade {

void CardMultiplierAlt::Start() { originPos = transform().position(); }

void CardMultiplierAlt::Store() const {
  // Written in regular games only: challenges read it but never change it.
  PlayerPrefsManager::SetMultiplier(multiplier);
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
  // A multiplier of 1 or less has nothing to show: the badge is hidden and its old text stays as
  // it was.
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
  // Exactly one of the two texts is on: Bonus while the multiplier is below 2, the number from 2
  // up. The number's text itself is written by UpdateValue.
  bool bonus = multiplier < 2;
  if (Bonus) Bonus->SetEnabled(bonus);
  if (score) score->SetEnabled(!bonus);
}

void CardMultiplierAlt::EnableBodyForAnimation() { ShowBody(true); }

void CardMultiplierAlt::UpdateColor() {
  if (!body) return;
  if (auto* lvl = Singleton<LevelSystem>::instance()) body->color = lvl->GetCurrentLevelColor();
}

void CardMultiplierAlt::AnimateMultiplier(std::function<void()> edgeOn, std::function<void()> done) {
  if (Global::instance) {
    if (auto* h = Haptics()) h->Vibrate2048();
    if (auto* s = Sound()) s->Merge2048();
  }
  EnableBodyForAnimation();
  UpdateColor();
  SetTextForAnimation();
  auto& tr = transform();
  // The resting place comes from Start, not from the current position, so a run that begins during
  // another one still ends at the right spot.
  eng::Vec3 rest = originPos;
  tr.SetPosition({0, 0, -1});
  tr.localScale = {0, 0, 0};
  tr.localRotation = {};
  // The steps before the callback last 0.3 + 0.1 + 0.5 + 0.25 = 1.15 s and those after it 0.95 s,
  // so done runs after about 2.1 s. The final move is joined to the shrink and takes place
  // alongside it.
  eng::tween::Sequence(this)
      .Append(eng::tween::Scale(tr, {4.2f, 4.2f, 4.2f}, 0.3f))
      .Append(eng::tween::Scale(tr, {4, 4, 4}, 0.1f))
      .AppendInterval(0.5f)
      .Append(eng::tween::Rotate(tr, {0, 90, 0}, 0.25f))
      .AppendCallback([this, edgeOn = std::move(edgeOn)] {
        // Edge-on, the badge turns over to its new number.
        if (edgeOn) edgeOn();
        // Chosen again because edgeOn may have changed the multiplier: going from 1 to 2 swaps
        // Bonus for the number while the badge is edge-on.
        SetTextForAnimation();
      })
      .Append(eng::tween::Rotate(tr, {0, 0, 0}, 0.25f))
      .AppendInterval(0.5f)
      .Append(eng::tween::Scale(tr, {1, 1, 1}, 0.2f))
      .Join(eng::tween::Move(tr, rest, 0.2f))
      .OnComplete(std::move(done));
}

void CardMultiplierAlt::WiggleMultiplier(std::function<void()> done) {
  eng::tween::ShakeScale(transform(), 1.5f, 0.2f, 10, 90, false).OnComplete(std::move(done));
}

}  // namespace cascade
