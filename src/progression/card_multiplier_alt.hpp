/*
 * Declares a badge that the board drives through the overrides, while the remaining methods are
 * the display steps those overrides are built from.
 */
#pragma once
// The score multiplier badge next to the logo ("x3"), and its animations.
#include <functional>

#include "board/board_services.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace eng {
class SpriteRenderer;
class TextMesh;
}  // namespace eng

namespace cascade {

class CardMultiplierAlt : public BoardMultiplierBadge {
 public:
  // Shown from 2 up; 1 means no multiplier and hides the badge.
  int multiplier = 1;
  eng::Ref<eng::SpriteRenderer> body;
  eng::Ref<eng::TextMesh> score;
  // Takes the place of score during the animation while the multiplier is below 2.
  eng::Ref<eng::TextMesh> Bonus;
  // World position, read once in Start and used as the end of AnimateMultiplier's flight.
  eng::Vec3 originPos;

  void Start() override;
  void SetMultiplier(int m) override;
  void IncrementMultiplier() override;
  void UpdateValue() override;
  void AnimateMultiplier(std::function<void()> edgeOn, std::function<void()> done) override;
  void WiggleMultiplier(std::function<void()> done) override;
  void SetTextForAnimation();
  void EnableBodyForAnimation();
  void UpdateColor();

 private:
  void Store() const;
  void ShowBody(bool on);
};

}  // namespace cascade
