#pragma once
// The themes' own procedural sprites (card faces, decorations, glows) and a
// preview icon for every catalogue theme whose icon is not a known sprite.
#include <string>

namespace cascade {

struct ThemeSettings;

// Registers the themes' sprites with the sprite library; safe to call again.
// RegisterGameSprites brings them too.
void RegisterThemeSprites();
// For every theme whose ThemeIcon names no registered sprite: a preview of
// the theme (its background, three cards and its decoration) under that name.
void RegisterThemeIcons(const ThemeSettings& settings);

}  // namespace cascade
