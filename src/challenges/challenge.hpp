#pragma once
// A challenge: a game with a goal (a target score, for a time challenge before
// the timer runs out) and a budget of dealt cards. The authored fields come
// from the catalogue; timer, spawnListCount, cardsSpawned and pauseTimer are
// run-time state, kept in memory and never stored.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/card_types.hpp"

namespace cascade {

class Challenge {
 public:
  enum class ChallengeType : int { score = 0, time = 1 };

  std::string UID;
  std::string challengeName;
  std::string challengeIcon;
  ChallengeType challengeType = ChallengeType::score;
  int challengeRequirement = 0;
  int challengeTime = 0;
  float timer = 0;
  int diamondsOnComplete = 0;
  // A localisation term; the info panel shows its text.
  std::string challengeText;
  bool randomSpawn = true;
  std::vector<int> spawnCardList;
  int spawnListCount = 0;
  int maxSpawnCount = 0;
  int cardsSpawned = 0;
  bool enableMultiplier = false;
  bool enablePowerups = false;
  // Each power-up type's switch, chance and pool size, by PowerUpIndex; read
  // from "enableBombCard", "bombSpawnProbability", "bombSpawnScore" and the
  // like (the Wild, Undo and Diamond ones).
  PowerUpTable powerUps = NoPowerUps();
  bool enableRewardDiscard = false;
  int discardAvailable = 0;
  bool enableRewardUndo = false;
  int undoAvailable = 0;
  bool pauseTimer = false;

  ChallengeType GetChallengeType() const { return challengeType; }
  // The goal at the current game's score.
  bool IsComplete() const;
  bool IsCompleteAt(int score) const;
  // The challenge can go no further: the budget is spent or the time is up.
  bool GameOver() const;
  // A time challenge whose clock has run out: points still landing do not win.
  bool TimeIsUp() const { return challengeType == ChallengeType::time && timer <= 0; }
  // The next value of the fixed sequence, which repeats past its end.
  int GetNextSpawnCard();
  // One frame of a time challenge's timer, shown in the HUD.
  void ChallengeTimer();
  void ChallengeTimer(float deltaTime);
  // The clock's text in the HUD from the timer.
  void ShowTimer() const;
  int CardsRemaining() const { return TurnsRemaining() > 0 ? TurnsRemaining() : 0; }
  int TurnsRemaining() const { return maxSpawnCount - cardsSpawned; }
  void Reset();
};

// Authored fields only; a missing key keeps the field's default.
void from_json(const nlohmann::json& j, Challenge& c);

}  // namespace cascade
