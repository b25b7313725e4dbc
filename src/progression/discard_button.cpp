#include "progression/discard_button.hpp"

#include "app/global.hpp"
#include "feedback/sound_system.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/render/renderers.hpp"
#include "platform/store/player_prefs.hpp"

namespace cascade {

void DiscardButton::Awake() { limit = static_cast<int>(sR.size()); }

void DiscardButton::Start() {
  box = GetComponent<eng::BoxCollider2D>();
  if (eng::PlayerPrefs::HasKey("DiscardCount")) rewardAdWatched = eng::PlayerPrefs::GetInt("DiscardCount");
  for (int i = 0; i < limit; ++i)
    if (sR[i]) sR[i]->SetEnabled(i < count);
  if (cardDropGlow) cardDropGlow->SetEnabled(false);
}

bool DiscardButton::Discard(eng::Transform& trans) {
  if (!discardable) return false;
  if (!Deplete()) return false;
  discardable = false;
  eng::engine().Destroy(trans.gameObject());
  StartRoutine(Cooldown());
  return true;
}

eng::Routine DiscardButton::Cooldown() {
  co_await eng::Seconds{discardTime};
  discardable = true;
}

bool DiscardButton::Deplete() {
  if (count >= limit) return false;
  DisplayDiscardSlot(count, true);
  ++count;
  // A full pile can be neither tapped nor hit by the drop test.
  if (count >= limit && clickable && box) box->SetEnabled(false);
  return true;
}

void DiscardButton::Replenish() {
  if (count <= 0) return;
  --count;
  DisplayDiscardSlot(count, false);
  if (box) box->SetEnabled(true);
}

void DiscardButton::FullReplenish() {
  while (count > 0) Replenish();
}

void DiscardButton::LoadIn(int c) {
  box = GetComponent<eng::BoxCollider2D>();
  while (count < c && Deplete()) {
  }
  eng::Log::Info("Count set");
}

bool DiscardButton::CanWatchAdVideo() const {
  if (limitRewardVideo && rewardAdWatched >= rewardAdWatchLimit) return false;
  return false;  // rewarded adverts are not available offline
}

void DiscardButton::OnAdComplete() {
  eng::Log::Info("Discard Reward Video Watched. Adding Discard Slot");
  if (count > 0) --count;
  ++rewardAdWatched;
  eng::PlayerPrefs::SetInt("DiscardCount", rewardAdWatched);
  DisplayDiscardSlot(count, false);
}

void DiscardButton::DisplayDiscardSlot(int slot, bool status) {
  eng::Log::Info(eng::Str("Discard Count : ", slot));
  if (slot >= 0 && slot < static_cast<int>(sR.size()) && sR[slot]) sR[slot]->SetEnabled(status);
}

void DiscardButton::OnContactBegin2D(eng::Collider2D&) {
  if (count >= limit) return;
  if (cardDropGlow) cardDropGlow->SetEnabled(true);
  if (Global::instance && Global::instance->sound) Global::instance->sound->OuterGlow();
}

void DiscardButton::OnContactEnd2D(eng::Collider2D&) {
  if (cardDropGlow) cardDropGlow->SetEnabled(false);
}

}  // namespace cascade
