#pragma once
// A theme record of the catalogue. Sprites, fonts and effect templates are
// named; a clear colour (all channels 0) counts as not set.
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "board/board_look.hpp"
#include "platform/core/math.hpp"

namespace cascade {

struct ColorGradient {
  struct ColorKey {
    eng::Color color;
    float time = 0;
  };
  struct AlphaKey {
    float alpha = 1;
    float time = 0;
  };
  std::vector<ColorKey> colorKeys;
  std::vector<AlphaKey> alphaKeys;
};

enum class GradientType { Horizontal = 0, Vertical = 1, Radial = 2, RadialAspectFitWidth = 3, RadialAspectFitHeight = 4 };

class Theme {
 public:
  enum class UnlockType : int { none = 0, session = 1, scoreTotal = 2, scoreGame = 3, level = 4, buy = 5 };
  struct UnlockData {
    UnlockType requirement = UnlockType::none;
    int value = 0;
    int price = 0;
  };

  bool IsWorkInProgress = false;
  bool UseABTest = false;
  std::string ABTestName;
  std::string ThemeName;
  std::string UID;
  std::string ThemeIcon;
  UnlockData UnlockRequirement;
  eng::Color PrimaryColor = eng::Color::Clear();
  eng::Color SecondaryColor = eng::Color::Clear();
  std::vector<eng::Color> CardBorderColor;
  std::string CardBorderSprite;
  eng::Color CardBackColor = eng::Color::Clear();
  bool UseCustomLogo = false;
  eng::Color LogoTitleColor = eng::Color::Clear();
  std::array<eng::Color, 4> LogoCardColors{eng::Color::Clear(), eng::Color::Clear(), eng::Color::Clear(),
                                           eng::Color::Clear()};
  eng::Color Logo48Color = eng::Color::Clear();
  bool UseGradientBackground = false;
  ColorGradient Gradient;
  ::cascade::GradientType GradientType = ::cascade::GradientType::Horizontal;
  bool InvertDirection = false;
  float RadialOriginX = 0;
  float RadialOriginY = 0;
  eng::Color PlayButtonBG = eng::Color::Clear();
  eng::Color PlayButtonIcon = eng::Color::Clear();
  eng::Color RestartButtonBG = eng::Color::Clear();
  eng::Color RestartButtonIcon = eng::Color::Clear();
  eng::Color ThemeButtonBG = eng::Color::Clear();
  eng::Color ThemeButtonIcon = eng::Color::Clear();
  eng::Color ChallengesBG = eng::Color::Clear();
  eng::Color ChallengesIcon = eng::Color::Clear();
  bool UseCustomOuterglow = false;
  eng::Color OpenSlotGlowColor = eng::Color::Clear();
  std::string OpenSlotGlowSprite;
  eng::Color CardGlowColor = eng::Color::Clear();
  std::string CardGlowSprite;
  bool UseCustomDiscard = false;
  eng::Color DiscardFillColor = eng::Color::Clear();
  eng::Color DiscardUIColor = eng::Color::Clear();
  eng::Color DiscardBorderColor = eng::Color::Clear();
  eng::Color DiscardGlowColor = eng::Color::Clear();
  std::string DiscardGlowSprite;
  bool UseCustomFont = false;
  std::string font;
  std::string tmpFont;
  std::vector<eng::Color> cardFontColor;
  eng::Color UndoUIColor = eng::Color::Clear();
  eng::Color InactiveBG = eng::Color::Clear();
  eng::Color ActiveBG = eng::Color::Clear();
  eng::Color AdIconBG = eng::Color::Clear();
  eng::Color RefreshUIColor = eng::Color::Clear();
  eng::Color RefreshInactiveBG = eng::Color::Clear();
  eng::Color RefreshActiveBG = eng::Color::Clear();
  eng::Color RefreshAdIconBG = eng::Color::Clear();
  std::string ParticleSystem;
  std::string BackgroundDecal;
  eng::Color GameLogoPlaceHolderBG = eng::Color::Clear();
  eng::Color GameLogoPlaceHolderUI = eng::Color::Clear();
  eng::Color LevelSliderUI = eng::Color::Clear();
  eng::Color LevelSliderBG = eng::Color::Clear();
  eng::Color LevelupBG = eng::Color::Clear();
  eng::Color LevelupBorder = eng::Color::Clear();
  eng::Color LevelupUI = eng::Color::Clear();
  eng::Color PowerupBG = eng::Color::Clear();
  eng::Color PowerupBorder = eng::Color::Clear();
  eng::Color PowerupUI = eng::Color::Clear();
  bool UseCustomCards = false;
  std::string CardBody;
  std::string WildIcon;
  std::string UndoIcon;
  std::string RockyIcon;
  std::string BombyIcon;
  std::string DiamondIcon;
  std::string BombExplosion;
  std::string CardExplosion;
  std::string WildCardExplosion;
  std::string ThemeUnlockVFX;
  bool UseCustomColors = false;
  std::vector<eng::Color> CardColors;
  bool UseCustomSprites = false;
  std::vector<std::string> CardSprites;

  // A fresh record as an author starts it: a new UID, four clear logo colours
  // and one empty sprite slot per card value.
  static Theme CreateNew();
  // A field-by-field copy. CardColors is copied with every alpha made opaque;
  // deepCopy also gives the copy a fresh set of empty card sprites.
  Theme Clone(bool deepCopy) const;
  // The unlock rule, read from the live game counters.
  bool IsLocked() const;
  // The player's value of the counter the rule watches (0 for none and buy).
  int GetCurrentUnlockValue() const;
  // The icon field of a power-up type; empty for Normal.
  const std::string& IconOf(CardType type) const;
};

// Reads a theme from catalogue JSON; absent fields keep their defaults.
Theme ThemeFromJson(const nlohmann::json& j);

}  // namespace cascade
