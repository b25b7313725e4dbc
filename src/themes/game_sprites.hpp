#pragma once
// The game's sprites, painted from distance fields when first drawn: card
// body, border and back, the glows, the column slot, the discard pile's parts
// and the interface and power-up icons. They are white (or greys) on
// transparent so a renderer's colour tints them. The themes' card faces and
// decorations (theme_sprites.hpp) come with them.
#include "platform/core/math.hpp"

namespace cascade {

// Card sprites are painted at this width / height; size cards the same way to
// keep their corners round.
inline constexpr float kCardAspect = 0.8f;
// DropGlow and OpenSlotGlow are a card with room for the halo around it: an
// eighth of the card's width on every side. Size them with this.
inline eng::Vec2 GlowSize(eng::Vec2 cardSize) { return {cardSize.x * 1.25f, cardSize.y + cardSize.x * 0.25f}; }

// Registers every game sprite with the engine's sprite library (once).
void RegisterGameSprites();

}  // namespace cascade
