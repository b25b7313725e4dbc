#pragma once
// The game's sounds, synthesised from sines and filtered noise when first
// played: short, soft-edged and quiet enough to overlap. place, merge,
// merge_wild, bomb, 2048, discard, outer_glow, button, levelup, popup, undo,
// no_merge, game_over, theme_unlock and the looping music.

namespace cascade {

// Registers them with the engine's clip library (once).
void RegisterGameClips();

}  // namespace cascade
