#pragma once
// What the level system, the discard pile and the HUD need of challenge mode: the current challenge's
// power-up settings, its progress, and the challenge progress bar. The
// challenge manager provides it; without one a challenge game deals no
// power-up cards and shows no challenge progress.
#include <optional>

#include "board/card_types.hpp"
#include "platform/core/math.hpp"

namespace cascade {

// The challenge's own power-up switch and its record of each type's rules.
struct ChallengePowerUps {
  bool enablePowerups = false;
  PowerUpTable cards = NoPowerUps();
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
