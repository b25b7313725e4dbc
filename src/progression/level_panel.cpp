/*
 * Eases the experience bar towards its target, paints the level badges, and fills, colours, shows
 * and hides the level-up popup. The bar moves only while its updating flag is set, and the flag
 * clears itself on arrival. For the popup, SetData turns a card type into icon, name and body text
 * and takes the body colour from the level system; FitInk then picks a text ink that reads on that
 * colour. Show blocks board input and Hide releases it, so a shown panel must be hidden again
 * before play can go on.
 */
#include "progression/level_panel.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/game_manager.hpp"
#include "feedback/feedback.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/services/publisher.hpp"
#include "platform/ui/ui.hpp"
#include "progression/level_system.hpp"
#include "themes/theme_selector.hpp"

namespace cascade {

// ---------------------------------------------------------------- level bar

void LevelPanel::Update() {
  if (!updating) return;
  if (!Progress) {
    updating = false;
    return;
  }
  updating = EaseBarUp(*Progress, target, damping);
}

// Covers a share of the remaining gap, deltaTime * damping: with damping 2 and a 0.1 s frame, a
// bar at 0.5 heading for 1 moves to 0.6.
bool EaseBarUp(eng::Slider& bar, float target, float damping) {
  float v = bar.value();
  // The steps shrink with the gap, so within 0.005 the bar jumps the rest instead of creeping on.
  // A target below the bar, as after a level-up, also skips the easing.
  if (target > v && static_cast<double>(target) - static_cast<double>(v) > 0.005) {
    // Held at 1 so a long frame lands on the target rather than beyond it.
    float k = std::clamp(eng::time().deltaTime * damping, 0.0f, 1.0f);
    bar.SetValueWithoutNotify(v + (target - v) * k);
    return true;
  }
  bar.SetValueWithoutNotify(target);
  return false;
}

void LevelPanel::SetCurrentLevel(int level, eng::Color current, eng::Color next) {
  if (CurrentImage) CurrentImage->color = current;
  if (ProgressImage) ProgressImage->color = current;
  if (NextImage) NextImage->color = next;
  if (CurrentLevel) CurrentLevel->text = std::to_string(level);
  if (NextLevel) NextLevel->text = std::to_string(level + 1);
}

// Paints what depends on the theme alone, then leaves the rest to the shorter overload. A plain
// level change calls only that one, so these colours stay until the next theme.
void LevelPanel::SetCurrentLevel(int level, eng::Color current, eng::Color next, eng::Color bgColor,
                                 eng::Color uiColor) {
  if (ProgressBackground) ProgressBackground->color = bgColor;
  for (auto& f : BadgeFills)
    if (f) f->color = bgColor;
  if (CurrentLevel) CurrentLevel->color = uiColor;
  if (NextLevel) NextLevel->color = uiColor;
  SetCurrentLevel(level, current, next);
}

// ---------------------------------------------------------------- level-up popup

namespace {
GameManager* Game() { return GameManager::instance.get(); }
}  // namespace

// An animator already set wins, then one on the container, then one on the panel's own object. The
// current theme is applied here directly rather than at the next OnThemeSet.
void LevelUpPanel::Start() {
  if (!anim && Container) anim = Container->GetComponent<eng::Animator>();
  if (!anim) anim = GetComponent<eng::Animator>();
  if (Global::Themes()) {
    auto* themes = Global::Themes();
    themes->OnThemeSet.Subscribe([this](const Theme& t) { ThemeUpdate(t); }, this);
    ThemeUpdate(themes->GetCurrentTheme());
  }
}

// The subscribed lambda holds this panel's pointer, so it must go before the panel does.
void LevelUpPanel::OnDestroy() {
  if (Global::Themes()) Global::Themes()->OnThemeSet.UnsubscribeOwner(this);
}

// textInk_ has to be set before FitInk reads it. The body takes the theme's background here and a
// level colour at the next SetData.
void LevelUpPanel::ThemeUpdate(const Theme& theme) {
  const eng::Color bg = Colors(theme).bg, ui = Colors(theme).ui, border = Colors(theme).border;
  textInk_ = ui;
  if (BodyImage) BodyImage->color = bg;
  if (BodyBorder) BodyBorder->color = border;
  if (CloseOutline) CloseOutline->color = border;
  if (CloseFill) CloseFill->color = bg;
  // The cross in the theme's text colour, or one that shows on a light fill.
  if (CloseIcon) CloseIcon->color = eng::InkOn(bg, ui, 3);
  FitInk();
}

// A theme that sets no level-up colours gets its own two: unset (clear) they
// drew the texts and the close control invisibly.
LevelUpPanel::PanelColors LevelUpPanel::Colors(const Theme& theme) {
  // Each colour falls back by itself, so a theme may set just one of the three.
  auto or_ = [](eng::Color c, eng::Color fallback) { return IsClear(c) ? fallback : c; };
  return {or_(theme.LevelupBG, theme.PrimaryColor), or_(theme.LevelupUI, theme.SecondaryColor),
          or_(theme.LevelupBorder, theme.SecondaryColor)};
}

eng::Color LevelUpPanel::TextInk(const Theme& theme, eng::Color levelColor, float shade) {
  const eng::Color under{levelColor.r * shade, levelColor.g * shade, levelColor.b * shade, 1};
  return eng::InkOn(under, Colors(theme).ui, 4.5f);
}

// The texts sit on the shaded level colour, which changes with each level.
void LevelUpPanel::FitInk() {
  // The corrected ink goes to the widgets and never back into textInk_, so each fit starts from
  // the theme's colour and not from the last level's correction.
  eng::Color ink = textInk_;
  if (BodyImage) {
    const eng::Color b = BodyImage->color;
    ink = eng::InkOn({b.r * BodyShade, b.g * BodyShade, b.b * BodyShade, 1}, textInk_, 4.5f);
  }
  for (auto* t : {TitleText.get(), BodyText.get(), PowerUpText.get(), LevelNumber.get()})
    if (t) t->color = ink;
  // The card's outline and icon too: white vanished on the light level colours.
  for (auto* i : {IconBorder.get(), PowerUpIcon.get()})
    if (i) i->color = {ink.r, ink.g, ink.b, i->color.a};
}

// Reads CurrentLevel, so the level must be raised first: level 5 takes colour index 4, the same as
// the bar's current badge.
void LevelUpPanel::SetData(CardType type, bool showAdAfter) {
  localize = BodyText ? BodyText->gameObject()->GetComponent<eng::LocalizedText>() : nullptr;
  showAd = showAdAfter;
  // Brings back the alpha that a level without a card set to 0; FitInk replaces the other channels
  // but keeps alpha.
  if (PowerUpIcon) PowerUpIcon->color = eng::Color::White();
  auto* lvl = Singleton<LevelSystem>::instance();
  // The card's name in the player's language ("BOMBY" stayed English in Chinese).
  auto set = [&](const std::string* icon, const char* nameTerm, const char* fallback, const char* term) {
    if (PowerUpIcon && icon) PowerUpIcon->sprite = *icon;
    if (PowerUpName && nameTerm) {
      PowerUpName->SetTerm(nameTerm);
    } else if (PowerUpText) {
      // The term is cleared before the plain text goes in, as both set the same label.
      if (PowerUpName) PowerUpName->SetTerm("");
      PowerUpText->text = fallback;
    }
    if (localize && term) localize->SetTerm(term);
  };
  // Named by the term its introduction is titled with, where it has one.
  if (const CardTypeInfo* info = InfoOf(type)) {
    set(lvl ? &lvl->Rules(type).icon : nullptr, info->introTitle, info->panelTitle, info->panelTerm);
  } else {
    if (PowerUpIcon) PowerUpIcon->color = {1, 1, 1, 0};
    set(nullptr, nullptr, "", "LevelUpGeneral");
  }
  if (BodyImage && lvl) BodyImage->color = lvl->GetLevelColor(lvl->CurrentLevel - 1);
  // Must follow the new body colour, from which the ink is worked out.
  FitInk();
  if (LevelNumber) {
    LevelNumber->text = lvl ? std::to_string(lvl->CurrentLevel) : "";
    LevelNumber->SetEnabled(type == CardType::Normal);
  }
}

void LevelUpPanel::Show() {
  if (Container) Container->SetActive(true);
  if (anim && anim->HasState(ShowState)) anim->Play(ShowState);
  if (auto* gm = Game()) gm->BlockInput = true;
  if (auto* s = Sound()) s->LevelUp();
}

// Input is released and the closing reported before the advert is tried, so an advert that throws
// can't leave the board blocked.
void LevelUpPanel::Hide() {
  if (auto* gm = Game()) gm->BlockInput = false;
  if (Container) Container->SetActive(false);
  ReportHidden();
  // A long level earns an advert once the panel is gone; it rewards nothing.
  if (!showAd || !Global::MarloxAdAvailable) return;
  // Cleared before the call, so one SetData leads to at most one advert.
  showAd = false;
  try {
    eng::PublisherSdk::Get().ShowRewardedVideo([](bool) {});
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Error : ") + e.what());
  }
}

void LevelUpPanel::PlayExplosion() {
  if (!ExplosionTemplate) return;
  eng::Transform* parent = ExplosionParent ? &ExplosionParent->transform() : nullptr;
  eng::engine().Instantiate(ExplosionTemplate, {}, parent);
}

}  // namespace cascade
