#pragma once
// What the level system, the discard pile and the HUD need of challenge mode: the current challenge's
// power-up settings, its progress, and the challenge progress bar. The
// challenge manager provides it; without one a challenge game deals no
// power-up cards and shows no challenge progress.
#include <optional>

#include "platform/core/math.hpp"

namespace cascade {

struct ChallengePowerUps {
  bool enablePowerups = false;
  bool enableBombCard = false;
  float bombSpawnProbability = 0;
  int bombSpawnScore = 0;
  bool enableWildCard = false;
  float wildSpawnProbability = 0;
  int wildSpawnScore = 0;
  bool enableUndoCard = false;
  float undoSpawnProbability = 0;
  int undoSpawnScore = 0;
};

class LevelChallenge {
 public:
  // The challenge manager while it lives.
  static inline LevelChallenge* current = nullptr;

  virtual ~LevelChallenge() = default;
  // The settings of the challenge being played; none when there is none.
  virtual std::optional<ChallengePowerUps> CurrentPowerUps() const = 0;
  // Progress towards the current challenge's goal at that score, 0 to 1.
  virtual float GetProgress(int score) const = 0;
  // The challenge progress bar.
  virtual void ShowProgressBar(bool show) = 0;
  virtual void SetProgress(float progress) = 0;
  virtual void UpdateColors(eng::Color levelColor) = 0;
  // The discard pile's refill allowance for the whole challenge, when the
  // challenge sets one.
  virtual std::optional<int> DiscardAllowance() const = 0;
  virtual bool IsTimeChallenge() const = 0;
};

}  // namespace cascade
