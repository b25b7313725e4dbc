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

Theme ThemeSelector::GenerateCurrentTheme(const Theme& record, const Theme& fallback) {
  Theme t = record;
  auto color = [](eng::Color& c, const eng::Color& f) {
    if (IsClear(c)) c = f;
  };
  auto sprite = [](std::string& s, const std::string& f) {
    if (s.empty()) s = f;
  };
  color(t.PrimaryColor, fallback.PrimaryColor);
  color(t.SecondaryColor, fallback.SecondaryColor);
  color(t.CardBackColor, fallback.CardBackColor);
  if (t.CardBorderColor.empty()) t.CardBorderColor = fallback.CardBorderColor;
  sprite(t.CardBorderSprite, fallback.CardBorderSprite);
  if (!t.UseCustomColors || t.CardColors.size() != static_cast<std::size_t>(Global::cardsInDeck))
    t.CardColors = fallback.CardColors;
  if (!t.UseCustomFont) {
    t.font = fallback.font;
    t.cardFontColor = fallback.cardFontColor;
  }
  sprite(t.CardBody, fallback.CardBody);
  sprite(t.WildIcon, fallback.WildIcon);
  sprite(t.UndoIcon, fallback.UndoIcon);
  sprite(t.RockyIcon, fallback.RockyIcon);
  sprite(t.BombyIcon, fallback.BombyIcon);
  sprite(t.DiamondIcon, fallback.DiamondIcon);
  sprite(t.CardExplosion, fallback.CardExplosion);
  sprite(t.BombExplosion, fallback.BombExplosion);
  sprite(t.WildCardExplosion, fallback.WildCardExplosion);
  color(t.GameLogoPlaceHolderBG, fallback.GameLogoPlaceHolderBG);
  color(t.GameLogoPlaceHolderUI, fallback.GameLogoPlaceHolderUI);
  return t;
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
