#include "challenges/challenge.hpp"

#include <cctype>

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/ui/graphic.hpp"
#include "services/number_display.hpp"
#include "ui/gui_man.hpp"

namespace cascade {

NLOHMANN_JSON_SERIALIZE_ENUM(Challenge::ChallengeType,
                             {{Challenge::ChallengeType::score, "score"}, {Challenge::ChallengeType::time, "time"}})

namespace {
// The authored fields, in declared order.
#define CASCADE_CHALLENGE_FIELDS(X)                                                                              \
  X(UID) X(challengeName) X(challengeIcon) X(challengeType) X(challengeRequirement) X(challengeTime)            \
  X(diamondsOnComplete) X(challengeText) X(randomSpawn) X(spawnCardList) X(maxSpawnCount) X(enableMultiplier)   \
  X(enablePowerups) X(enableRewardDiscard) X(discardAvailable) X(enableRewardUndo) X(undoAvailable)
}  // namespace

void from_json(const nlohmann::json& j, Challenge& c) {
#define CASCADE_READ(f) c.f = j.value(#f, c.f);
  CASCADE_CHALLENGE_FIELDS(CASCADE_READ)
#undef CASCADE_READ
  for (std::size_t i = 0; i < kPowerUpTypes; ++i) {
    const char* key = kCardTypes[i].challengeKey;
    if (!key) continue;
    std::string name = key;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    PowerUpRules& r = c.powerUps[i];
    r.enabled = j.value("enable" + name + "Card", r.enabled);
    r.percentage = j.value(key + std::string("SpawnProbability"), r.percentage);
    r.spawnInPoints = j.value(key + std::string("SpawnScore"), r.spawnInPoints);
  }
  c.Reset();
}

bool Challenge::IsCompleteAt(int score) const {
  switch (challengeType) {
    case ChallengeType::score:
    case ChallengeType::time: return score >= challengeRequirement;
  }
  return false;
}

bool Challenge::IsComplete() const {
  GameManager* gm = GameManager::instance.get();
  return IsCompleteAt(gm ? gm->GetScore() : 0);
}

bool Challenge::GameOver() const {
  switch (challengeType) {
    case ChallengeType::time: return cardsSpawned >= maxSpawnCount || timer <= 0;
    case ChallengeType::score: return cardsSpawned >= maxSpawnCount;
  }
  return false;
}

int Challenge::GetNextSpawnCard() {
  if (spawnCardList.empty()) return 1;  // an authoring slip: deal the smallest card rather than fail
  if (spawnListCount < 0 || spawnListCount >= static_cast<int>(spawnCardList.size())) spawnListCount = 0;
  int v = spawnCardList[static_cast<std::size_t>(spawnListCount)];
  ++spawnListCount;
  ++cardsSpawned;
  if (spawnListCount >= static_cast<int>(spawnCardList.size())) spawnListCount = 0;
  return v;
}

void Challenge::ChallengeTimer() { ChallengeTimer(eng::time().deltaTime); }

void Challenge::ChallengeTimer(float deltaTime) {
  if (pauseTimer) return;
  // The timer never shows less than nothing: it stops at 0.
  timer = timer > deltaTime ? timer - deltaTime : 0;
  if (GUIMan* hud = Global::Hud(); hud && hud->m_timerText) hud->m_timerText->text = ToDisplay(timer);
}

void Challenge::Reset() {
  cardsSpawned = 0;
  spawnListCount = 0;
  pauseTimer = false;
  timer = static_cast<float>(challengeTime);
}

}  // namespace cascade
