// Every theme reads: card numerals at 3:1 on their card (large text; the
// power-up badges carry their own dark disc), the board's small texts at 4.5:1 on the background and its
// gradient, the panels' texts on their fills and the level colours. Computed
// from the theme records as the game merges them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "board/card.hpp"
#include "devtools/driver.hpp"
#include "platform/backends/headless/headless_backend.hpp"
#include "test_support.hpp"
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

// The deck's waiting card is faded over the board's ground: its numeral
// still reads at 3:1 on what that makes of its body.
TEST(ThemeContrast, WaitingCardNumeralsReadOnTheirFadedCards) {
  std::ifstream in(std::string(CASCADE_SOURCE_ASSETS) + "/scenes/game.json");
  const float alpha = nlohmann::json::parse(in)["deck"]["waitingAlpha"].get<float>();
  ASSERT_LT(alpha, 1.0f);
  for (const Theme& theme : MergedThemes()) {
    const BoardLook look = ThemeSelector::LookOf(theme);
    std::vector<eng::Color> under{theme.PrimaryColor};
    if (theme.UseGradientBackground)
      for (const auto& key : theme.Gradient.colorKeys) under.push_back(key.color);
    for (int value = 1; value <= Global::cardsInDeck; ++value)
      for (eng::Color ground : under) {
        const CardArt art = ArtFor(&look, {value, CardType::Normal});
        const eng::Color ink = WaitingNumberColor(art, look.BackgroundColors, alpha);
        const eng::Color faded = eng::Color::Lerp(ground, art.bodyColor, alpha);
        EXPECT_GE(eng::Contrast(ink, faded), 3.0f)
            << theme.ThemeName << " " << (1 << value) << ": " << Hex(ink) << " on " << Hex(faded) << " over "
            << Hex(ground);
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

// The level bar's numbers on their badges, and the discard pile's icon (in the
// theme's foreground) on its base, drawn translucent over the ground.
TEST(ThemeContrast, LevelBadgesAndTheDiscardPileRead) {
  for (const Theme& t : MergedThemes()) {
    EXPECT_GE(eng::Contrast(t.LevelSliderUI, t.LevelSliderBG), 3.0f)
        << t.ThemeName << ": " << Hex(t.LevelSliderUI) << " on " << Hex(t.LevelSliderBG);
    const eng::Color base = eng::Color::Lerp(t.PrimaryColor, t.DiscardBorderColor, t.DiscardBorderColor.a);
    EXPECT_GE(eng::Contrast(t.SecondaryColor, base), 3.0f)
        << t.ThemeName << ": " << Hex(t.SecondaryColor) << " on " << Hex(base);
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

// As drawn, in every theme: each button's caption on its face, the menu's
// card tiles' numerals on their tiles and the diamond counts on their pills
// (large text, 3:1), and the help's texts on its panel (small text, 4.5:1).
TEST(ThemeContrast, CaptionsTilesCountsAndHelpReadOnWhatTheyAreDrawnOn) {
  testsupport::QuietLog quiet;
  testsupport::TempDir dir{"cascade-contrast"};
  const char* screens[] = {"menu", "menu\ntap MenuSettingsButton\ntap SettingsPrivacy\nseconds 1",
                           "menu\ntap MenuSettingsButton\ntap SettingsWipe\nseconds 1",
                           "start\ntap PauseButton\nseconds 1",
                           "tap SettingsButton\nseconds 0.5\ntap InfoButton\nseconds 1"};
  struct Under {
    std::string face;
    float ratio;
  };
  const std::map<std::string, Under> onFaces{{"MenuDiamondCount", {"MenuCurrency", 3}},
                                             {"GameDiamondCount", {"GameCurrency", 3}},
                                             {"Body", {"Panel", 4.5f}},
                                             {"KeyLegend", {"Panel", 4.5f}}};
  Driver d(dir.path(), 3);
  ASSERT_TRUE(d.Menu());
  // Copied: each scene load makes its theme selector anew.
  const std::vector<Theme> themes = Global::Themes()->GetThemeSettings().Themes;
  for (const Theme& theme : themes)
    for (const char* screen : screens) {
      SCOPED_TRACE(theme.ThemeName + " " + screen);
      std::ostringstream out;
      std::istringstream script("theme " + theme.UID + "\n" + screen);
      ASSERT_EQ(d.RunScript(script, out), 0);
      auto* headless = dynamic_cast<eng::HeadlessBackend*>(d.engine().backend());
      ASSERT_NE(headless, nullptr);
      const eng::FrameRecord& frame = headless->Screen(d.engine());
      // The last face drawn under each object name: a caption's button, a tile, a pill, a panel.
      std::map<std::string, eng::Color> faces;
      int pairs = 0;
      for (const eng::DrawItem& item : frame.items) {
        if (item.layer != eng::DrawLayer::Canvas) continue;
        if (item.kind != eng::DrawKind::Text) {
          faces[item.object] = item.color;
          continue;
        }
        const bool caption = item.object == "Caption" || item.object == "Face";
        auto known = onFaces.find(item.object);
        const Under under = caption ? Under{item.parent, 3} : known != onFaces.end() ? known->second : Under{};
        auto face = faces.find(under.face);
        if (under.face.empty() || face == faces.end() || face->second.a < 0.95f || item.color.a < 0.3f) continue;
        ++pairs;
        const eng::Color ink = eng::Color::Lerp(face->second, item.color, item.color.a);
        EXPECT_GE(eng::Contrast(ink, face->second), under.ratio)
            << under.face << " " << item.text << ": " << Hex(item.color) << " on " << Hex(face->second);
      }
      EXPECT_GT(pairs, 1);
    }
}

}  // namespace
