/*
 * Carries the values of the theme in use into menu buttons, decoration and logo. ButtonTheme and
 * BackgroundDecalModifier subscribe to the selector's OnThemeSet in Start and repaint on each
 * event, while GameLogo reads the theme once and does not follow later changes. These three do
 * nothing when Global::Themes() gives no selector. ThemeButton wires a button to one role, and
 * UpdateTheme then finds the right colours by which fields are filled. The banner component stands
 * apart: it uses no theme, only a static instance that decides which strip survives.
 */
#include "themes/theme_components.hpp"

#include "app/global.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderers.hpp"
#include "platform/ui/ui.hpp"
#include "themes/theme_selector.hpp"

namespace cascade {

namespace {

ThemeSelector* Selector() { return Global::Themes(); }

// An empty bg skips the icon and caption too. One ButtonTheme holds fields for five roles, and
// this is how the unwired ones drop out.
void Pair(eng::Ref<eng::Image>& bg, eng::Ref<eng::Image>& icon, eng::Ref<eng::Text>& caption, eng::Color bgColor,
          eng::Color iconColor) {
  if (!bg) return;
  bg->color = bgColor;
  if (icon) icon->color = iconColor;
  if (caption) caption->color = iconColor;
}

}  // namespace

void ButtonTheme::OnEnable() {
  // A menu that was hidden missed the theme changes meanwhile: paint it before
  // the frame it comes back in draws.
  if (auto* s = Selector()) UpdateTheme(s->GetCurrentTheme());
}

void ButtonTheme::Start() {
  // Start only subscribes; the first colours come from OnEnable.
  if (auto* s = Selector()) s->OnThemeSet.Subscribe([this](const Theme& t) { UpdateTheme(t); }, this);
}

void ButtonTheme::UpdateTheme(const Theme& theme) {
  if (playBG) eng::Log::Info("Update the play button");
  Pair(playBG, playIcon, playCaption, theme.PlayButtonBG, theme.PlayButtonIcon);
  Pair(restartBG, restartIcon, restartCaption, theme.RestartButtonBG, theme.RestartButtonIcon);
  Pair(themeBG, themeIcon, themeCaption, theme.ThemeButtonBG, theme.ThemeButtonIcon);
  // Theme has no shop colours, so the shop button shares those of the theme button.
  Pair(shopBG, shopIcon, shopCaption, theme.ThemeButtonBG, theme.ThemeButtonIcon);
  Pair(challengesBG, challengesIcon, challengesCaption, theme.ChallengesBG, theme.ChallengesIcon);
}

namespace {
template <class T>
T* Part(eng::Button& button, const char* name) {
  eng::Transform* t = button.transform().Find(name);
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}
}  // namespace

// Fills the fields of one role and leaves the rest empty. It applies no colours itself; that is
// left to UpdateTheme.
ButtonTheme& ThemeButton(eng::Button& button, ButtonRole role) {
  auto& bt = button.gameObject()->AddComponent<ButtonTheme>();
  eng::Image* face = button.GetComponent<eng::Image>();
  eng::Image* icon = Part<eng::Image>(button, "Icon");
  eng::Text* caption = Part<eng::Text>(button, "Caption");
  auto set = [&](eng::Ref<eng::Image>& bg, eng::Ref<eng::Image>& ic, eng::Ref<eng::Text>& cap) {
    bg = face;
    ic = icon;
    cap = caption;
  };
  switch (role) {
    case ButtonRole::play: set(bt.playBG, bt.playIcon, bt.playCaption); break;
    case ButtonRole::restart: set(bt.restartBG, bt.restartIcon, bt.restartCaption); break;
    case ButtonRole::theme: set(bt.themeBG, bt.themeIcon, bt.themeCaption); break;
    case ButtonRole::shop: set(bt.shopBG, bt.shopIcon, bt.shopCaption); break;
    case ButtonRole::challenges: set(bt.challengesBG, bt.challengesIcon, bt.challengesCaption); break;
  }
  return bt;
}

void BackgroundDecalModifier::Start() {
  if (auto* s = Selector()) {
    s->OnThemeSet.Subscribe([this](const Theme& t) { OnThemeSet(t); }, this);
    // The event reports only later changes, so the theme already in use is applied by hand.
    OnThemeSet(s->GetCurrentTheme());
  }
}

void BackgroundDecalModifier::OnThemeSet(const Theme& theme) {
  // A theme without a decoration switches the objects off; the next theme that names one switches
  // them on again.
  bool shown = !theme.BackgroundDecal.empty();
  for (auto& r : SpriteRenderers)
    if (r) {
      r->sprite = theme.BackgroundDecal;
      r->gameObject()->SetActive(shown);
    }
  for (auto& i : Images)
    if (i) {
      i->sprite = theme.BackgroundDecal;
      i->gameObject()->SetActive(shown);
    }
}

void GameLogo::Start() {
  ThemeSelector* s = Selector();
  if (!s) return;
  const Theme& t = s->GetCurrentTheme();
  if (Title) Title->color = t.LogoTitleColor;
  // Bounded by both lists: a fifth card would keep the colour it was built with.
  for (std::size_t i = 0; i < Cards.size() && i < t.LogoCardColors.size(); ++i) {
    if (!Cards[i]) continue;
    Cards[i]->color = t.LogoCardColors[i];
    // The face in the theme's ground colour, as the board's cards, where that reads on the card.
    if (eng::Transform* face = Cards[i]->transform().Find("Face"))
      if (auto* text = face->gameObject()->GetComponent<eng::Text>()) {
        const eng::Color ink = eng::InkOn(t.LogoCardColors[i], t.PrimaryColor, 3);
        // An ink whose channels sum to 0, black or clear, is replaced by an opaque dark slate;
        // other inks are used as returned.
        text->color = ink.r + ink.g + ink.b == 0 ? eng::Color{0.1f, 0.12f, 0.18f, 1} : ink;
      }
  }
  if (Image48) Image48->color = t.Logo48Color;
}

void BannerBackgroundDontDestroy::Awake() {
  if (instance && instance.get() != this) {
    // Out of the tag search at once; the object goes at the end of the frame.
    gameObject()->tag = "Untagged";
    gameObject()->SetActive(false);
    eng::engine().Destroy(gameObject());
    return;
  }
  // Reached only when no other strip holds the slot, so the first one stays the instance.
  instance = this;
  gameObject()->tag = "BannerBackground";
  eng::engine().DontDestroyOnLoad(gameObject());
}

}  // namespace cascade
