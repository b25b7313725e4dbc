/*
 * Finds the background gradient by searching the live objects afresh on each call.
 */
#include "platform/ui/gradient_background.hpp"

#include "platform/core/engine.hpp"

namespace eng {

GradientBackground* GradientBackground::Active() {
  for (auto* g : Engine::Get().FindObjectsOfType<GradientBackground>())
    if (g->enabled()) return g;
  return nullptr;
}

}  // namespace eng
