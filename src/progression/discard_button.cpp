/*
 * Runs a discard pile in which the first count slots are used and the rest, up to limit, are free.
 * Discard fills the next slot, while Replenish and a completed advert free the last used one. sR
 * and sRIcons are matched by slot number, and Awake builds the second from the first, so it must
 * run before the others. Adverts watched are kept in the preferences and held against a limit that
 * comes from the level or the challenge. Update rechecks at intervals which used slots offer an
 * advert.
 */
#include "progression/discard_button.hpp"

#include "app/global.hpp"
#include "progression/level_challenge.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "board/game_manager.hpp"
#include "platform/services/publisher.hpp"
#include "progression/level_system.hpp"
#include "themes/theme_selector.hpp"
#include "feedback/sound_system.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/render/renderers.hpp"
#include "platform/store/player_prefs.hpp"

namespace cascade {

void DiscardButton::Awake() {
  limit = static_cast<int>(sR.size());
  sRIcons.clear();
  for (auto& slot : sR) {
    // The slot's icon is the second renderer in its object and children.
    auto renderers = slot ? slot->gameObject()->GetComponentsInChildren<eng::SpriteRenderer>(true)
                          : std::vector<eng::SpriteRenderer*>{};
    // A slot without an icon still gets a null entry, otherwise the later icons would move to the
    // wrong slot numbers.
    sRIcons.push_back(renderers.size() > 1 ? renderers[1] : nullptr);
  }
}

void DiscardButton::Start() {
  box = GetComponent<eng::BoxCollider2D>();
  // The field itself counts down in Update, so its starting value is kept here as the interval to
  // reset it to.
  _networkCheckTimer = networkCheckTimer;
  if (auto* gm = GameManager::instance.get()) {
    if (gm->lvlSys) gm->lvlSys->onLevelUp.Subscribe([this] { OnLevelUp(); }, this);
    gm->onGameReset.Subscribe([this] { OnGameReset(); }, this);
  }
  if (Global::Themes()) {
    Global::Themes()->OnThemeSet.Subscribe([this](const Theme& t) { UpdateTheme(t); }, this);
    UpdateTheme(Global::Themes()->GetCurrentTheme());
  }
  // Brings back the adverts already watched, so reloading the scene does not renew the allowance.
  if (eng::PlayerPrefs::HasKey(rewardAdWatchedID)) rewardAdWatched = eng::PlayerPrefs::GetInt(rewardAdWatchedID);
  RewardLimitCheck();
  // Drawn from count rather than cleared, which keeps slots that LoadIn filled before Start.
  for (int i = 0; i < limit; ++i)
    if (sR[i]) sR[i]->SetEnabled(i < count);
  if (cardDropGlow) cardDropGlow->SetEnabled(false);
  UpdatePileLook();
}

void DiscardButton::Update() {
  networkCheckTimer -= eng::time().deltaTime;
  if (networkCheckTimer <= 0) {
    networkCheckTimer = _networkCheckTimer;
    RewardVideoSpriteCheck();
  }
}

void DiscardButton::RewardLimitCheck() {
  if (!Global::IsGameModeRegular()) {
    // Outside regular games the challenge sets the limit; if it gives no allowance, the present
    // limit stays.
    if (LevelChallenge* c = LevelChallenge::current)
      if (auto allowance = c->DiscardAllowance()) rewardAdWatchLimit = *allowance;
    return;
  }
  auto* gm = GameManager::instance.get();
  int level = gm && gm->lvlSys ? gm->lvlSys->CurrentLevel : 1;
  // One advert for every two levels: level 1 gives 0, levels 2 and 3 give 1, level 4 gives 2.
  rewardAdWatchLimit = level < 2 ? 0 : level / 2;
}

void DiscardButton::RewardVideoSpriteCheck() {
  // All icons go back to the cross first, so an offer that has lapsed disappears even when the
  // method returns early below.
  for (auto& icon : sRIcons)
    if (icon) icon->sprite = xSprite;
  if (!CanWatchAdVideo()) return;
  // Offers start at the first slot and never reach a free one: with a limit of 2 and 3 used slots,
  // slots 0 and 1 show the video symbol.
  int n = limitRewardVideo ? std::min(rewardAdWatchLimit, count) : count;
  for (int i = 0; i < n && i < static_cast<int>(sRIcons.size()); ++i)
    if (sRIcons[i]) sRIcons[i]->sprite = videoSprite;
}

void DiscardButton::UpdateListColor(std::vector<eng::Ref<eng::SpriteRenderer>>& srList, eng::Color color) {
  // Alpha is left alone because UpdatePileLook uses it to tell used icons from free ones.
  for (auto& r : srList)
    if (r) r->color = {color.r, color.g, color.b, r->color.a};
}

void DiscardButton::UpdateTheme(const Theme& theme) {
  if (cardDropGlow) {
    cardDropGlow->color = theme.DiscardGlowColor;
    if (!theme.DiscardGlowSprite.empty()) cardDropGlow->sprite = theme.DiscardGlowSprite;
  }
  if (border) border->color = theme.DiscardBorderColor;
  if (discardText) discardText->color = theme.DiscardUIColor;
  UpdateListColor(sR, theme.DiscardFillColor);
  UpdateListColor(sRIcons, theme.DiscardUIColor);
  UpdateListColor(sockets, theme.DiscardUIColor);
}

std::string DiscardButton::SlotState(int slot) const {
  if (slot >= count) return "free";
  // Read from the icon on display, so the answer is as old as the last RewardVideoSpriteCheck or
  // completed advert.
  const bool refill = slot >= 0 && slot < static_cast<int>(sRIcons.size()) && sRIcons[slot] &&
                      sRIcons[slot]->sprite == videoSprite;
  return refill ? "refill" : "used";
}

void DiscardButton::UpdatePileLook() {
  // Must follow each change of count, since the icons' alpha and the pile's full look are both
  // derived from it.
  for (int i = 0; i < static_cast<int>(sRIcons.size()); ++i)
    if (sRIcons[i]) sRIcons[i]->color.a = i < count ? 1 : freeIconAlpha;
  if (pileIcon) {
    const bool full = IsDeplete();
    pileIcon->sprite = full ? fullSprite : pileSprite;
    pileIcon->color.a = full ? fullIconAlpha : pileIconAlpha;
  }
}

void DiscardButton::OnLevelUp() {
  rewardAdWatched = 0;
  // Saved as well as cleared, or the next Start would bring the old number back.
  eng::PlayerPrefs::SetInt(rewardAdWatchedID, rewardAdWatched);
  RewardLimitCheck();
}

void DiscardButton::OnGameReset() {
  rewardAdWatched = 0;
  eng::PlayerPrefs::SetInt(rewardAdWatchedID, rewardAdWatched);
}

bool DiscardButton::Discard(eng::Transform& trans) {
  // Diagnostics only: each reason a refill could not be offered is logged on
  // its own, since several can hold at once.
  auto& sdk = eng::PublisherSdk::Get();
  if (!sdk.InternetReachable()) eng::Log::Info("RewardVideoIssue : Internet connectivity issue");
  if (!sdk.IsRewardedVideoAvailable()) eng::Log::Info("RewardVideoIssue : Marlox Reward Video not available");
  if (!CanWatchAdVideo()) {
    auto* gm = GameManager::instance.get();
    eng::Log::Info(eng::Str("RewardVideoIssue : Reward video limit reached for level ",
                            gm && gm->lvlSys ? gm->lvlSys->CurrentLevel : 1, ". Current Limit : ", rewardAdWatchLimit,
                            ", Videos Watched : ", rewardAdWatched));
  }
  // The cooldown is tested before Deplete, so a card dropped too early takes no slot. On either
  // refusal the card's object is left untouched and the caller still has it.
  if (!discardable) return false;
  if (!Deplete()) return false;
  RewardLimitCheck();
  // Closed until Cooldown opens it again after discardTime seconds, which keeps two discards from
  // following each other directly.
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
  // Slots count from 0, so the old count is the number of the next free slot: with 2 used, slot 2
  // lights up and count becomes 3.
  DisplayDiscardSlot(count, true);
  ++count;
  // A full pile can be neither tapped nor hit by the drop test.
  if (count >= limit && clickable && box) box->SetEnabled(false);
  UpdatePileLook();
  return true;
}

void DiscardButton::Replenish() {
  if (count <= 0) return;
  // Lowered before the slot is hidden, the reverse of Deplete: from 3 used, count becomes 2 and
  // slot 2 goes dark.
  --count;
  DisplayDiscardSlot(count, false);
  if (box) box->SetEnabled(true);
  UpdatePileLook();
}

void DiscardButton::FullReplenish() {
  while (count > 0) Replenish();
}

void DiscardButton::LoadIn(int c) {
  // Fetched here as well as in Start, because Deplete needs the collider to switch it off if the
  // loaded pile is full.
  box = GetComponent<eng::BoxCollider2D>();
  // Deplete does the work in the condition, and its false ends the loop on a full pile: asking for
  // 5 with a limit of 3 stops at 3.
  while (count < c && Deplete()) {
  }
  eng::Log::Info("Count set");
}

bool DiscardButton::CanWatchAdVideo() const {
  // A limit of 0 rules adverts out from the start, as 0 watched already meets it.
  if (limitRewardVideo && rewardAdWatched >= rewardAdWatchLimit) return false;
  return Global::MarloxAdAvailable;
}

void DiscardButton::WatchRewardVideo() {
  eng::Ref<DiscardButton> self = this;
  try {
    eng::PublisherSdk::Get().ShowRewardedVideo([self](bool watched) {
      if (!watched) {
        eng::Log::Info("Player closed the Discard RV before it was completed");
        return;
      }
      // The advert may finish after the button is destroyed, so the reference is tested before
      // use.
      if (self) self->OnAdComplete();
    });
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Error : ") + e.what());
  }
}

void DiscardButton::OnAdComplete() {
  eng::Log::Info("Discard Reward Video Watched. Adding Discard Slot");
  if (count > 0) --count;
  ++rewardAdWatched;
  // Saved at once, so the advert still counts against the limit if the game closes now.
  eng::PlayerPrefs::SetInt(rewardAdWatchedID, rewardAdWatched);
  DisplayDiscardSlot(count, false);
  // The freed slot drops its video symbol here rather than waiting for the next timed check.
  if (count >= 0 && count < static_cast<int>(sRIcons.size()) && sRIcons[count]) sRIcons[count]->sprite = xSprite;
  UpdatePileLook();
}

void DiscardButton::DisplayDiscardSlot(int slot, bool status) {
  eng::Log::Info(eng::Str("Discard Count : ", slot));
  if (slot >= 0 && slot < static_cast<int>(sR.size()) && sR[slot]) sR[slot]->SetEnabled(status);
}

void DiscardButton::OnContactBegin2D(eng::Collider2D&) {
  // A full pile cannot take the card, so it neither glows nor makes a sound.
  if (count >= limit) return;
  if (cardDropGlow) cardDropGlow->SetEnabled(true);
  if (Global::Sounds()) Global::Sounds()->OuterGlow();
}

void DiscardButton::OnContactEnd2D(eng::Collider2D&) {
  if (cardDropGlow) cardDropGlow->SetEnabled(false);
}

}  // namespace cascade
