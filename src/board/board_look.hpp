#pragma once
// What the board draws with: the part of the current theme that cards, decks,
// the undo control and the logo read. The theme selector fills it from the
// merged theme, so every value here is already resolved against the default.
#include <array>
#include <string>
#include <vector>

#include "board/card_types.hpp"
#include "platform/core/math.hpp"

namespace cascade {

// A clear colour (all channels 0) counts as not set.
inline bool IsClear(const eng::Color& c) { return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0; }

struct BoardLook {
  std::string ThemeName;
  eng::Color SecondaryColor = eng::Color::Clear();
  // What the board stands on (the ground colour and its gradient's): a faded card shows it.
  std::vector<eng::Color> BackgroundColors;

  // Card faces; per-value lists are indexed by exponent - 1.
  std::string CardBody;
  std::vector<eng::Color> CardColors;
  bool UseCustomColors = false;
  bool UseCustomSprites = false;
  std::vector<std::string> CardSprites;
  // Each power-up type's icon by PowerUpIndex (the Wild's is its whole face).
  std::array<std::string, kPowerUpTypes> TypeIcons;

  // Borders, numbers and drop glows.
  std::string CardBorderSprite;
  std::vector<eng::Color> CardBorderColor;
  bool UseCustomFont = false;
  std::string font;
  std::vector<eng::Color> cardFontColor;
  bool UseCustomOuterglow = false;
  eng::Color OpenSlotGlowColor = eng::Color::Clear();
  std::string OpenSlotGlowSprite;
  eng::Color CardGlowColor = eng::Color::Clear();
  std::string CardGlowSprite;

  // Effect templates made by merges and bombs.
  std::string CardExplosion, WildCardExplosion, BombExplosion;

  // Spawn decks, the undo control and the in-game logo.
  eng::Color CardBackColor = eng::Color::Clear();
  eng::Color UndoUIColor = eng::Color::Clear();
  eng::Color ActiveBG = eng::Color::Clear();
  eng::Color InactiveBG = eng::Color::Clear();
  eng::Color AdIconBG = eng::Color::Clear();
  eng::Color GameLogoPlaceHolderBG = eng::Color::Clear();
  eng::Color GameLogoPlaceHolderUI = eng::Color::Clear();
};

}  // namespace cascade
