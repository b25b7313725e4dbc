#pragma once
// Shared by the game's sprite painters: the card's own shape. Cards are
// painted kCardW x kCardH pixels in a frame where the card's half width is 1;
// glows add an eighth of the card's width on every side.
#include <algorithm>

#include "platform/render/sdf.hpp"
#include "platform/render/sprite_paint.hpp"
#include "themes/game_sprites.hpp"

namespace cascade::card_paint {

inline constexpr int kCardW = 256;
inline constexpr int kCardH = static_cast<int>(kCardW / kCardAspect);
inline constexpr float kCardHalfH = 1 / kCardAspect;  // half height in card units (half width = 1)
inline constexpr float kCardRadius = 0.2f;
inline constexpr float kGlowMargin = 0.25f;
inline constexpr int kGlowW = static_cast<int>(kCardW * (1 + kGlowMargin));
inline constexpr int kGlowH = static_cast<int>(kCardH + kCardW * kGlowMargin);

// Card shapes sit half a pixel in from the edge so the smooth edge fits.
inline float CardShape(eng::sdf::V p, float inset = 0) {
  float e = 1.0f / (kCardW / 2.0f) + inset;
  return eng::sdf::Box(p, {}, {1 - e, kCardHalfH - e}, std::max(kCardRadius - inset, 0.02f));
}

inline eng::sdf::Paint CardCanvas() { return eng::sdf::Paint(kCardW, kCardH, kCardW / 2.0f); }
inline eng::sdf::Paint GlowCanvas() { return eng::sdf::Paint(kGlowW, kGlowH, kCardW / 2.0f); }

}  // namespace cascade::card_paint
