/*
 * Counts timer down by each frame's deltaTime, shows the remaining share of _timer on the image,
 * and invokes onTimerComplete when the time runs out.
 */
#include "progression/radial_timer.hpp"

#include "platform/core/engine.hpp"
#include "platform/ui/graphic.hpp"

namespace cascade {

void RadialTimer::Update() {
  if (timer <= 0) return;
  timer -= eng::time().deltaTime;
  if (timer > 0) {
    if (image && _timer > 0) image->fillAmount = timer / _timer;
  } else {
    onTimerComplete.Invoke();
  }
}

void RadialTimer::Reinitialize() {
  timer = _timer;
  if (image) image->fillAmount = 1;
}

}  // namespace cascade
