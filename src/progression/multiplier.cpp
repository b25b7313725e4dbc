/*
 * Runs a chain label from merge to removal: Activate sets its text, place and colours, then Update
 * lifts and fades it until the timer ends and its object is destroyed. The palette must be loaded
 * before ChangeColor, which in turn sets the backing before FitInk measures contrast against it.
 */
#include "progression/multiplier.hpp"

#include <algorithm>
#include <cmath>

#include "app/global.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderers.hpp"
#include "themes/theme_selector.hpp"

namespace cascade {

void Multiplier::Awake() { score = gameObject()->GetComponentInChildren<eng::TextMesh>(true); }

void Multiplier::Activate(int value) {
  colors.clear();
  if (Global::Themes()) colors = Global::Themes()->GetCurrentTheme().CardColors;
  if (score) score->text = eng::Str(value, " x");
  // Adds to the present position, so a second call would shift the label again.
  transform().localPosition.x += value % 2 == 0 ? -stagger : stagger;
  ChangeColor(value);
}

void Multiplier::ChangeColor(int value) {
  // Wraps round the palette: value 7 with 5 colours takes index 2.
  if (backing && !colors.empty()) backing->color = colors[static_cast<std::size_t>(value) % colors.size()];
  FitInk();
}

void Multiplier::FitInk() {
  if (!backing || !score) return;
  const eng::Color ink{0.1f, 0.1f, 0.13f, 1}, white = eng::Color::White();
  const eng::Color pick = eng::Contrast(white, backing->color) >= eng::Contrast(ink, backing->color) ? white : ink;
  score->color = pick;
  if (frame) frame->color = {pick.r, pick.g, pick.b, frame->color.a};
}

void Multiplier::Update() {
  float dt = eng::time().deltaTime;
  timer -= dt;
  transform().localPosition += transform().up() * (dt * 0.5f);
  // Opaque for the first second, fading over the last; the text stays.
  for (auto* r : {frame.get(), backing.get()})
    if (r) r->color.a = timer;
  if (timer <= 0) eng::engine().Destroy(gameObject());
}

void Multiplier::SetDarkMode() {
  darkMode = darkMode == 1 ? 0 : 1;
  ChangeDarkMode();
}

// Slots are frame, backing and text, in that order.
void Multiplier::ChangeDarkMode() {
  const auto& p = darkMode == 1 ? darkModeColors : lightModeColors;
  if (frame) frame->color = p[0];
  if (backing) backing->color = p[1];
  if (score) score->color = p[2];
}

}  // namespace cascade
