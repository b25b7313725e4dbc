#include "themes/theme_selector.hpp"

#include <nlohmann/json.hpp>

#include "app/global.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/files/resources.hpp"
#include "platform/render/camera.hpp"

namespace cascade {

namespace {

Theme BuiltInDefault() {
  Theme t;
  t.ThemeName = "Default";
  t.UID = "default";
  t.PrimaryColor = {0.12f, 0.14f, 0.2f, 1};
  t.SecondaryColor = {1, 1, 1, 1};
  t.CardBorderColor = {{1, 1, 1, 1}};
  t.CardBorderSprite = "CardBorder";
  t.CardBackColor = {0.22f, 0.25f, 0.33f, 1};
  t.cardFontColor = {{1, 1, 1, 1}};
  t.font = "DejaVuSans-Bold";
  t.CardBody = "CardBody";
  t.WildIcon = "WildIcon";
  t.UndoIcon = "UndoIcon";
  t.RockyIcon = "RockyIcon";
  t.BombyIcon = "BombyIcon";
  t.DiamondIcon = "DiamondIcon";
  t.CardExplosion = "CardExplosion";
  t.BombExplosion = "BombExplosion";
  t.WildCardExplosion = "WildCardExplosion";
  for (int i = 0; i < Global::cardsInDeck; ++i) {
    float h = i / 11.0f;
    t.CardColors.push_back({0.4f + 0.5f * h, 0.8f - 0.5f * h, 0.9f - 0.3f * h, 1});
  }
  return t;
}

}  // namespace

const Theme* ThemeSettings::GetTheme(const std::string& uid) const {
  for (auto& t : Themes)
    if (t.UID == uid) return &t;
  return nullptr;
}

const Theme& ThemeSettings::GetDefaultTheme() const {
  if (auto* t = GetTheme(defaultThemeUID)) return *t;
  static const Theme fallback = BuiltInDefault();
  return Themes.empty() ? fallback : Themes.front();
}

ThemeSettings ThemeSettings::Load() {
  ThemeSettings s;
  auto j = eng::resources::LoadJson("ThemeSettings.json");
  if (!j || !j->is_object()) {
    eng::Log::Error("ThemeSettings missing or unreadable: using the built-in theme");
    s.Themes.push_back(BuiltInDefault());
    s.defaultThemeUID = s.Themes.front().UID;
    return s;
  }
  s.defaultThemeUID = j->value("defaultThemeUID", std::string());
  s.UnlockAllThemes = j->value("UnlockAllThemes", false);
  for (auto& t : j->value("Themes", nlohmann::json::array())) s.Themes.push_back(ThemeFromJson(t));
  if (s.Themes.empty()) s.Themes.push_back(BuiltInDefault());
  return s;
}

Theme ThemeSelector::GenerateCurrentTheme(const Theme& newTheme, const Theme& d) {
  Theme n = newTheme;
  auto fill = [](eng::Color& c, const eng::Color& with) {
    if (IsClear(c)) c = with;
  };
  auto absent = [](std::string& s, const std::string& with) {
    if (s.empty()) s = with;
  };
  fill(n.CardBackColor, n.SecondaryColor);
  absent(n.CardBorderSprite, d.CardBorderSprite);
  if (n.CardBorderColor.empty()) n.CardBorderColor.push_back(eng::Color::Clear());
  fill(n.CardBorderColor[0], n.PrimaryColor);
  if (!n.UseCustomLogo) {
    n.LogoTitleColor = d.LogoTitleColor;
    n.LogoCardColors = d.LogoCardColors;
    n.Logo48Color = d.Logo48Color;
  }
  fill(n.GameLogoPlaceHolderBG, n.SecondaryColor);
  fill(n.GameLogoPlaceHolderUI, n.PrimaryColor);
  absent(n.CardGlowSprite, d.CardGlowSprite);
  absent(n.OpenSlotGlowSprite, d.OpenSlotGlowSprite);
  fill(n.RefreshUIColor, n.PrimaryColor);
  fill(n.RefreshActiveBG, n.SecondaryColor);
  fill(n.RefreshInactiveBG, n.SecondaryColor);
  fill(n.RefreshAdIconBG, n.SecondaryColor);
  fill(n.PlayButtonBG, d.PlayButtonBG);
  fill(n.PlayButtonIcon, d.PlayButtonIcon);
  fill(n.RestartButtonBG, d.RestartButtonBG);
  fill(n.RestartButtonIcon, d.RestartButtonIcon);
  fill(n.ThemeButtonBG, d.ThemeButtonBG);
  fill(n.ThemeButtonIcon, d.ThemeButtonIcon);
  fill(n.ChallengesBG, d.ChallengesBG);
  fill(n.ChallengesIcon, d.ChallengesIcon);
  if (!n.UseCustomDiscard) {
    n.DiscardFillColor = n.PrimaryColor;
    n.DiscardUIColor = n.SecondaryColor;
    n.DiscardBorderColor = n.SecondaryColor;
    n.DiscardGlowColor = n.SecondaryColor;
    n.DiscardGlowSprite = d.DiscardGlowSprite;
  }
  absent(n.DiscardGlowSprite, d.DiscardGlowSprite);
  if (!n.UseCustomFont) {
    n.font = d.font;
    n.tmpFont = d.tmpFont;
    n.cardFontColor = d.cardFontColor;
  }
  fill(n.LevelSliderBG, n.SecondaryColor);
  fill(n.LevelSliderUI, n.SecondaryColor);
  absent(n.CardBody, d.CardBody);
  absent(n.WildIcon, d.WildIcon);
  absent(n.UndoIcon, d.UndoIcon);
  absent(n.RockyIcon, d.RockyIcon);
  absent(n.BombyIcon, d.BombyIcon);
  absent(n.BombExplosion, d.BombExplosion);
  absent(n.CardExplosion, d.CardExplosion);
  absent(n.WildCardExplosion, d.WildCardExplosion);
  absent(n.ThemeUnlockVFX, d.ThemeUnlockVFX);
  if (!n.UseCustomColors) n.CardColors = d.CardColors;
  return n;
}

void ThemeSelector::Awake() {
  settings_ = ThemeSettings::Load();
  current_ = GenerateCurrentTheme(settings_.GetDefaultTheme(), settings_.GetDefaultTheme());
  if (Global::instance) Global::instance->themes = this;
}

void ThemeSelector::Start() { SetTheme(settings_.GetDefaultTheme()); }

void ThemeSelector::SetTheme(const Theme& theme) {
  current_ = GenerateCurrentTheme(theme, settings_.GetDefaultTheme());
  if (auto* cam = eng::Camera::main()) cam->backgroundColor = current_.PrimaryColor;
  // Several changes in one frame reach the subscribers once, with the last.
  CancelInvoke("OnThemeSet");
  Invoke("OnThemeSet", [this] { OnThemeSet.Invoke(current_); }, 0.01f);
}

}  // namespace cascade
