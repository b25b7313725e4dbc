/*
 * Reads a challenge from its catalogue entry and keeps its rules while it is played. Reading ends
 * in Reset, which sets the run-time state from the authored fields. From then on dealing moves
 * cardsSpawned and spawnListCount, and the timer falls frame by frame. IsComplete and GameOver
 * judge the goal and the end from that state and the game's score, without changing anything.
 */
#include "challenges/challenge.hpp"

#include <cctype>
#include <type_traits>

#include "platform/files/json_number.hpp"

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/ui/graphic.hpp"
#include "services/number_display.hpp"
#include "ui/gui_man.hpp"

namespace cascade {

// A string outside this table reads as the first pair, score, as the library does for unknown
// values.
NLOHMANN_JSON_SERIALIZE_ENUM(Challenge::ChallengeType,
                             {{Challenge::ChallengeType::score, "score"}, {Challenge::ChallengeType::time, "time"}})

namespace {
// The authored fields, in declared order.
#define CASCADE_CHALLENGE_FIELDS(X)                                                                              \
  X(UID) X(challengeName) X(challengeIcon) X(challengeType) X(challengeRequirement) X(challengeTime)            \
  X(diamondsOnComplete) X(challengeText) X(randomSpawn) X(spawnCardList) X(maxSpawnCount) X(enableMultiplier)   \
  X(enablePowerups) X(enableRewardDiscard) X(discardAvailable) X(enableRewardUndo) X(undoAvailable)

// A number only when it fits the field (the library's conversion of 1e308
// to an int is undefined); anything else as the library reads it.
template <class T>
void ReadField(const nlohmann::json& j, const char* key, T& field) {
  if constexpr (std::is_enum_v<T>) {
    using U = std::underlying_type_t<T>;
    if (auto it = j.find(key); it != j.end() && it->is_number())
      field = static_cast<T>(eng::NumberOr(j, key, static_cast<U>(field), "Challenge"));
    else
      field = j.value(key, field);
  } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
    field = eng::NumberOr(j, key, field, "Challenge");
  } else {
    // A present value of the wrong type throws here; LoadCatalogue catches it and skips that
    // entry.
    field = j.value(key, field);
  }
}

}  // namespace

void from_json(const nlohmann::json& j, Challenge& c) {
#define CASCADE_READ(f) ReadField(j, #f, c.f);
  CASCADE_CHALLENGE_FIELDS(CASCADE_READ)
#undef CASCADE_READ
  for (std::size_t i = 0; i < kPowerUpTypes; ++i) {
    const char* key = kCardTypes[i].challengeKey;
    if (!key) continue;
    std::string name = key;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    PowerUpRules& r = c.powerUps[i];
    r.enabled = j.value("enable" + name + "Card", r.enabled);
    ReadField(j, (key + std::string("SpawnProbability")).c_str(), r.percentage);
    ReadField(j, (key + std::string("SpawnScore")).c_str(), r.spawnInPoints);
  }
  // Must come last: the timer starts from challengeTime, which has only now been read.
  c.Reset();
}

// Tests the score alone: with a goal of 5000, 4999 fails and 5000 passes, even with the clock at
// 0. Callers for whom a late score must not count test TimeIsUp as well.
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
  // RestoreDeal can write the place from outside, so it is checked before the cast, which would
  // turn -1 into a huge index.
  if (spawnListCount < 0 || spawnListCount >= static_cast<int>(spawnCardList.size())) spawnListCount = 0;
  int v = spawnCardList[static_cast<std::size_t>(spawnListCount)];
  ++spawnListCount;
  ++cardsSpawned;
  // With three values, dealing the one at place 2 moves the place to 3, which wraps to 0 at once,
  // so DealPosition hands out a valid index.
  if (spawnListCount >= static_cast<int>(spawnCardList.size())) spawnListCount = 0;
  return v;
}

void Challenge::ChallengeTimer() { ChallengeTimer(eng::time().deltaTime); }

void Challenge::ChallengeTimer(float deltaTime) {
  // The timer never shows less than nothing: it stops at 0. Held (the pause
  // menu open from the first frame on) it still shows what it holds.
  if (!pauseTimer) timer = timer > deltaTime ? timer - deltaTime : 0;
  ShowTimer();
}

void Challenge::ShowTimer() const {
  if (GUIMan* hud = Global::Hud(); hud && hud->m_timerText) hud->m_timerText->text = ToDisplay(timer);
}

// The run-time state lives in the catalogue record itself, so without this a second game would go
// on from the first one's count, place and clock.
void Challenge::Reset() {
  cardsSpawned = 0;
  spawnListCount = 0;
  pauseTimer = false;
  timer = static_cast<float>(challengeTime);
}

}  // namespace cascade
