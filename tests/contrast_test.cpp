// Every theme reads: card numerals at 3:1 on their card (large text; the
// power-up badges carry their own dark disc), the board's small texts at 4.5:1 on the background and its
// gradient, the panels' texts on their fills and the level colours. Computed
// from the theme records as the game merges them.
#include <gtest/gtest.h>

#include "board/card.hpp"
#include "progression/level_panel.hpp"
#include "services/number_display.hpp"
#include "themes/theme_selector.hpp"

using namespace cascade;

namespace {

std::string Hex(eng::Color c) { return ColorToHex(c); }

std::vector<Theme> MergedThemes() {
  const ThemeSettings settings = ThemeSettings::Load();
  std::vector<Theme> out;
  for (const Theme& t : settings.Themes) out.push_back(ThemeSelector::Merge(t, *settings.GetDefaultTheme()));
  return out;
}

TEST(ThemeContrast, CardNumeralsReadOnEveryCard) {
  for (const Theme& theme : MergedThemes()) {
    const BoardLook look = ThemeSelector::LookOf(theme);
    for (int value = 1; value <= Global::cardsInDeck; ++value)
      for (CardType type : {CardType::Normal, CardType::Undo, CardType::Bomby}) {
        const CardArt art = ArtFor(&look, {value, type});
        EXPECT_GE(eng::Contrast(art.numberColor, art.bodyColor), 3.0f)
            << theme.ThemeName << " " << (1 << value) << ": " << Hex(art.numberColor) << " on " << Hex(art.bodyColor);
      }
  }
}

TEST(ThemeContrast, SmallTextsReadOnTheBackground) {
  for (const Theme& theme : MergedThemes()) {
    std::vector<eng::Color> under{theme.PrimaryColor};
    if (theme.UseGradientBackground)
      for (const auto& key : theme.Gradient.colorKeys) under.push_back(key.color);
    for (eng::Color c : under)
      EXPECT_GE(eng::Contrast(theme.SecondaryColor, c), 4.5f) << theme.ThemeName << " on " << Hex(c);
  }
}

// The menu buttons' icons and captions (large text) on their faces.
TEST(ThemeContrast, MenuButtonsRead) {
  for (const Theme& t : MergedThemes()) {
    const std::pair<eng::Color, eng::Color> buttons[] = {{t.PlayButtonIcon, t.PlayButtonBG},
                                                         {t.RestartButtonIcon, t.RestartButtonBG},
                                                         {t.ThemeButtonIcon, t.ThemeButtonBG},
                                                         {t.ChallengesIcon, t.ChallengesBG}};
    for (auto [ink, face] : buttons)
      EXPECT_GE(eng::Contrast(ink, face), 3.0f) << t.ThemeName << ": " << Hex(ink) << " on " << Hex(face);
  }
}

TEST(ThemeContrast, PanelTextsAndCloseControlsRead) {
  for (const Theme& theme : MergedThemes()) {
    SCOPED_TRACE(theme.ThemeName);
    // The level-up body is the level's colour, shaded; every card colour is one.
    for (eng::Color level : theme.CardColors) {
      const float shade = 0.7f;
      const eng::Color under{level.r * shade, level.g * shade, level.b * shade, 1};
      const eng::Color ink = LevelUpPanel::TextInk(theme, level, shade);
      EXPECT_GE(eng::Contrast(ink, under), 4.5f) << Hex(level);
      EXPECT_EQ(ink.a, 1.0f) << "drawn, not clear";
    }
  }
}

}  // namespace
