// The score, the merge points of a drop, and the score multiplier with its
// badge and logo.
#include <algorithm>

#include "app/global.hpp"
#include "board/card.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderers.hpp"
#include "platform/store/player_prefs.hpp"

namespace cascade {

// A multiplier never stored (a first launch that opens a challenge) counts as
// 1: at 0 a multiplied challenge could never be won.
int GameManager::GetMultiplier() const { return std::max(1, eng::PlayerPrefs::GetInt("Multiplier", 1)); }

void GameManager::ChangeScore(int s) {
  if (!IsRegularGame()) {
    // Challenges never touch the stored records.
    BoardChallenge* challenge = Challenge();
    int m = challenge && challenge->MultiplierCounts() ? GetMultiplier() : 1;
    targetScore = {targetScore.x + static_cast<float>(s) * static_cast<float>(m), 0, 0};
    if (auto* hud = Hud()) hud->UpdateScore(GetScore());
    if (challenge) challenge->OnScoreChanged(GetScore());
    return;
  }
  int d = SaturatingMul(s, GetMultiplier());
  targetScore = {targetScore.x + static_cast<float>(d), 0, 0};
  int now = GetScore();
  eng::PlayerPrefs::SetInt("CurrentScore", now);
  totalScore = SaturatingAdd(totalScore, d);
  if (highScore < now) {
    highScore = now;
    eng::PlayerPrefs::SetInt("HighScore", highScore);
  }
  if (auto* hud = Hud()) hud->UpdateScore(now);
  if (auto* themes = Themes()) themes->CheckNewThemeUnlocked();
}

int GameManager::GetMergePoints(Card* placedCard, Card* above) {
  // Every card object of the column counts, cards on their way out included,
  // from the highest render order (the last card) down.
  auto objs = eng::engine().FindGameObjectsWithTag("Card");
  if (objs.empty()) {
    eng::Log::Info("Objs was empty");
    return 0;
  }
  std::vector<Card*> list;
  for (auto* go : objs)
    if (Card* c = go->GetComponent<Card>(); c && above && c->column == above->column) list.push_back(c);
  std::stable_sort(list.begin(), list.end(), [](Card* a, Card* b) { return a->order > b->order; });
  std::vector<CardFace> lastFirst;
  for (Card* x : list)
    if (x->order != placedCard->order) lastFirst.push_back(x->Face());  // the placed card, when it attached
  ChainForecast forecast = MergePoints(placedCard->Face(), lastFirst);
  eng::Log::Info(eng::Str("MULTI: ", forecast.merges + 1));
  return forecast.points;
}

void GameManager::SpawnMultiplier(int value, eng::Vec3 position) {
  if (!multiplierTemplate) return;
  auto* go = eng::engine().Instantiate(multiplierTemplate, position);
  if (auto* label = go->GetComponent<BoardChainLabel>()) label->Activate(value);
}

void GameManager::IncrementMultiplier() {
  if (discardB) discardB->FullReplenish();
  if (GameLogoOverlay) GameLogoOverlay->SetEnabled(true);
}

void GameManager::IncrementMultiplierMidAnimation() {
  if (!play.VFX2048MergeWithScore && cardMultiplierSlotAlt) cardMultiplierSlotAlt->IncrementMultiplier();
}

bool GameManager::MultiplierShown() {
  if (IsRegularGame()) return true;
  BoardChallenge* challenge = Challenge();
  return challenge && challenge->MultiplierCounts();
}

void GameManager::AnimateMultiplier() {
  if (!cardMultiplierSlotAlt) return;
  if (!MultiplierShown()) {
    // Nothing is multiplied here, so no badge rises: the 2048 still refills the pile.
    IncrementMultiplier();
    return;
  }
  ++multiplier2048Running_;
  cardMultiplierSlotAlt->AnimateMultiplier(
      [this] {
        IncrementMultiplier();
        IncrementMultiplierMidAnimation();
      },
      [this] { --multiplier2048Running_; });
}

void GameManager::WiggleMultiplier() {
  if (multiplierAnimating || !cardMultiplierSlotAlt) return;
  multiplierAnimating = true;
  cardMultiplierSlotAlt->WiggleMultiplier([this] { multiplierAnimating = false; });
}

void GameManager::InitMultiplierUI() {
  if (GameLogoOverlay) {
    if (auto* themes = Themes()) GameLogoOverlay->color = themes->CurrentLook().GameLogoPlaceHolderBG;
    GameLogoOverlay->SetEnabled(true);
  }
  if (cardMultiplierSlotAlt) cardMultiplierSlotAlt->SetMultiplier(MultiplierShown() ? GetMultiplier() : 1);
}

void GameManager::UpdateGameLogoColor() {
  if (GameLogoOverlay) GameLogoOverlay->SetEnabled(true);
  if (cardMultiplierSlotAlt) cardMultiplierSlotAlt->UpdateValue();
}

}  // namespace cascade
