#include "progression/currency_manager.hpp"

#include <algorithm>

#include "app/global.hpp"
#include "board/board_rules.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/camera.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "progression/diamond.hpp"
#include "services/number_display.hpp"

namespace cascade {

namespace {

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

eng::Animator* IconAnimator(const eng::Ref<eng::GameObject>& icon) {
  return icon ? icon->GetComponent<eng::Animator>() : nullptr;
}

// An interface node's place is where it shows on screen, brought into the
// world at the depth the diamonds fly in.
eng::Vec3 WorldPositionOf(const eng::GameObject& go, float z) {
  // Used as it is for an object without a RectTransform, or when there is no main camera.
  eng::Vec3 at = go.transform().position();
  if (auto* rect = go.GetComponent<eng::RectTransform>())
    if (auto* cam = eng::Camera::main()) {
      eng::Vec2 screen = rect->ScreenCenter();
      at = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    }
  // Replaces the depth in both cases, so the distance a diamond measures to its target is not
  // thrown off by the target's own z.
  at.z = z;
  return at;
}

}  // namespace

int CurrencyManager::Balance() {
  const int stored = eng::PlayerPrefs::GetInt(creditsKey, 0);
  auto* self = dynamic_cast<CurrencyManager*>(BoardCurrency::registered.get());
  return self ? SaturatingAdd(stored, self->unsavedPayouts_) : stored;
}

void CurrencyManager::Start() {
  if (Global::instance) Global::instance->currencyManager = this;
  BoardCurrency::registered = this;
  CurrencyRoutes::registered = this;
  Show(gamePanelContainer, economy);
  Show(menuPanelContainer, economy);
  if (Global::IsGameModeRegular()) Show(highscore, true);
  // Hidden or not, the counters are kept up to date.
  ShowOnCounters(Balance());
}

void CurrencyManager::GainDiamonds(int diamondAmount) {
  eng::Log::Info(eng::Str("Adding diamonds ", diamondAmount));
  m_tempCurrentDiamonds = Balance();
  unsavedPayouts_ = SaturatingAdd(unsavedPayouts_, diamondAmount);
  // A challenge saves no board that could pay the card again.
  if (!Global::IsGameModeRegular()) LandPayouts();
}

void CurrencyManager::LandPayouts() {
  if (unsavedPayouts_ == 0) return;
  const int balance = Balance();
  unsavedPayouts_ = 0;
  eng::PlayerPrefs::SetInt(creditsKey, balance);
  eng::PlayerPrefs::Store().Land();
}

void CurrencyManager::DiamondsVFX(const eng::PrefabRef& diamondObj, int diamondAmount, eng::Vec3 spawnPos,
                                  const eng::GameObject* transScore) {
  if (auto* anim = IconAnimator(m_gameDiamondIcon)) anim->SetBool("CollectingDiamonds", true);
  if (!diamondObj || !transScore) {
    eng::Log::Warning("Diamonds have no template or no target to fly to; the counters catch up at the end");
  } else {
    float d = m_diamondDelay;
    // With a division of 5, k runs from 1 to 5 and five diamonds are made.
    for (int k = 1; k - 1 < m_diamondChunkDivision; ++k) {
      auto* go = eng::engine().Instantiate(diamondObj, spawnPos);
      auto* diamond = go ? go->GetComponent<Diamond>() : nullptr;
      if (!diamond) {
        eng::Log::Warning("The diamond template has no Diamond part; no diamonds fly");
        // A further copy would lack the part too, so this one is removed and the loop ends.
        if (go) eng::engine().Destroy(go);
        break;
      }
      diamond->m_diamondSpeed = m_inGameDiamondSpeed;
      diamond->m_distCheck = m_inGameDistCheck;
      // The target is worked out once at launch; a score that moves afterwards is not followed.
      diamond->m_target = WorldPositionOf(*transScore, spawnPos.z);
      // Diamond cuts its share to a whole number: 25 / 5 gives 5 each, but 27 / 5 = 5.4 also
      // counts as 5, and the missing 2 appear when StopAnimation reads the balance.
      diamond->m_diamondChunkAmount = static_cast<float>(diamondAmount) / m_diamondChunkDivision;
      d += m_diamondDelay;
      // The delay is raised before it is used, so with a step of 0.1 the diamonds wait 0.2, 0.3,
      // up to 0.6 s.
      diamond->m_delay = d;
    }
  }
  // Scheduled even when no diamonds fly, since this call is then what brings the counters up to
  // date.
  Invoke("StopAnimation", [this] { StopAnimation(); }, 2);
}

void CurrencyManager::PayDiamondCard(eng::Vec3 spawnPos) {
  GainDiamonds(m_diamondsOnDiamondCard);
  DiamondsVFX(m_diamondObj, m_diamondsOnDiamondCard, spawnPos, m_transInGameScore.get());
}

void CurrencyManager::Reward(int diamonds) {
  if (diamonds <= 0) return;
  GainDiamonds(diamonds);
  // A challenge hides its counter; a reward brings it back to count in.
  Show(gamePanelContainer, true);
  // No card to fly from: the counters count up in steps as a flight would.
  const int steps = 5;
  for (int k = 1; k <= steps; ++k)
    Invoke("CountReward" + std::to_string(k), [this, share = diamonds / steps + (k <= diamonds % steps ? 1 : 0)] {
      UpdateCurrencyUIChunk(share);
    }, 0.15f * static_cast<float>(k));
  Invoke("StopAnimation", [this] { StopAnimation(); }, 1);
}

bool CurrencyManager::Spend(int diamonds) {
  // Only what is stored is spent: a payout still waiting for its board would
  // be counted again when it lands.
  const int stored = eng::PlayerPrefs::GetInt(creditsKey, 0);
  if (diamonds < 0 || stored < diamonds) return false;
  eng::Log::Info(eng::Str("Spending diamonds ", diamonds));
  eng::PlayerPrefs::SetInt(creditsKey, stored - diamonds);
  UpdateCurrencyUI();
  return true;
}

void CurrencyManager::ShowOnCounters(int diamonds) {
  const std::string text = ToDisplay(diamonds);
  if (gamePanelCurency) gamePanelCurency->text = text;
  if (menuPanelCurrency) menuPanelCurrency->text = text;
}

void CurrencyManager::UpdateCurrencyUI() {
  ShowOnCounters(Balance());
  eng::Log::Info("Currency UI Updated");
}

void CurrencyManager::UpdateCurrencyUIChunk(int diamondChunk) {
  // Never past the balance: a diamond landing after the count has ended (or
  // from an earlier payout) must not show a number the balance is not.
  m_tempCurrentDiamonds = std::min(SaturatingAdd(m_tempCurrentDiamonds, diamondChunk), Balance());
  ShowOnCounters(m_tempCurrentDiamonds);
}

void CurrencyManager::StopAnimation() {
  if (auto* anim = IconAnimator(m_gameDiamondIcon)) {
    anim->SetBool("CollectingDiamonds", false);
    anim->SetTrigger("EndCollecting");
  }
  m_tempCurrentDiamonds = Balance();
  UpdateCurrencyUI();
}

}  // namespace cascade
