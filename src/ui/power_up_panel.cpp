/*
 * Presents a power-up's introduction and remembers it as seen once closed. The type is set first;
 * Show then loads its art and texts, draws the sample card and blocks board input, and Hide stores
 * the seen flag, gives input back and reports the close. PowerUpType is the request while
 * currentType is the introduction on screen, and both DrawCard and Hide go by currentType. Colours
 * arrive separately, through theme events.
 */
#include "ui/power_up_panel.hpp"

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/board_services.hpp"
#include "board/card.hpp"
#include "board/game_manager.hpp"
#include "feedback/feedback.hpp"
#include "platform/core/engine.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/ui.hpp"
#include "themes/theme_selector.hpp"

namespace cascade {

// Only a stored 1 counts as seen. A type with no info entry or no key gives false, so false alone
// does not prove that there is an introduction to show.
bool PowerUpPanel::Introduced(CardType type) {
  const CardTypeInfo* info = InfoOf(type);
  return info && info->introducedKey && eng::PlayerPrefs::GetInt(info->introducedKey, 0) == 1;
}

void PowerUpPanel::Start() {
  if (Global::Themes()) {
    auto* themes = Global::Themes();
    // The panel passes itself as owner so that OnDestroy can remove the handler, which would
    // otherwise keep a pointer to a destroyed panel.
    themes->OnThemeSet.Subscribe([this](const Theme& t) { ThemeUpdate(t); }, this);
    ThemeUpdate(themes->GetCurrentTheme());
  }
}

void PowerUpPanel::OnDestroy() {
  if (Global::Themes()) Global::Themes()->OnThemeSet.UnsubscribeOwner(this);
}

void PowerUpPanel::Show() {
  if (Container) Container->SetActive(true);
  const BoardLook* look = BoardThemes::registered ? &BoardThemes::registered->CurrentLook() : nullptr;
  UndoSprite = ArtFor(look, {CardValue, CardType::Undo}).icon;
  WildSprite = ArtFor(look, {CardValue, CardType::Wild}).body;
  BombSprite = ArtFor(look, {CardValue, CardType::Bomby}).icon;
  // A type with no introduction keeps what the panel showed last.
  if (const CardTypeInfo* info = InfoOf(PowerUpType); info && info->introTitle) {
    // The type's icon, or a card drawn whole (the Wild) its face.
    const CardArt art = ArtFor(look, {CardValue, PowerUpType});
    if (PowerUpImage) PowerUpImage->sprite = art.icon.empty() ? art.body : art.icon;
    if (TitleLocalize) TitleLocalize->SetTerm(info->introTitle);
    if (BodyLocalize) BodyLocalize->SetTerm(info->introBody);
    // Fixed at showing time, so a Set made while the panel is open does not change which key Hide
    // stores.
    currentType = PowerUpType;
  }
  DrawCard();
  if (auto* s = Sound()) s->IntroducePowerUp();
  if (auto* gm = GameManager::instance.get()) gm->BlockInput = true;
}

void PowerUpPanel::Hide() {
  const CardTypeInfo* info = InfoOf(currentType);
  const char* key = info ? info->introducedKey : nullptr;
  if (key) eng::PlayerPrefs::SetInt(key, 1);
  if (auto* gm = GameManager::instance.get()) gm->BlockInput = false;
  if (Container) Container->SetActive(false);
  // Comes last, so whatever it sets off finds the key stored and can block input again without
  // this method undoing it.
  ReportHidden();
}

void PowerUpPanel::DrawCard() {
  const BoardLook* look = BoardThemes::registered ? &BoardThemes::registered->CurrentLook() : nullptr;
  const CardArt art = ArtFor(look, {CardValue, currentType});
  const bool wild = currentType == CardType::Wild;
  if (CardBody) {
    CardBody->sprite = art.body;
    CardBody->color = art.bodyColor;
  }
  if (CardBorder) {
    CardBorder->sprite = art.border;
    CardBorder->color = art.borderColor;
    CardBorder->SetEnabled(!art.border.empty());
  }
  if (CardNumber) {
    CardNumber->text = wild ? "" : art.number;
    CardNumber->color = art.numberColor;
    if (look) CardNumber->font = look->font;
  }
  // The Wild card's face is its whole art; the others wear the icon in the corner.
  if (PowerUpImage) PowerUpImage->SetEnabled(!wild && !PowerUpImage->sprite.empty());
}

void PowerUpPanel::ThemeUpdate(const Theme& theme) {
  // Unset (clear) colours fall back to the theme's own two, as the level-up panel's do.
  auto or_ = [](eng::Color c, eng::Color fallback) { return IsClear(c) ? fallback : c; };
  // Each colour falls back on its own: with PowerupBG clear and PowerupUI set, the fill is
  // PrimaryColor and the ink still starts from PowerupUI. A clear border takes SecondaryColor, not
  // PowerupUI.
  const eng::Color bg = or_(theme.PowerupBG, theme.PrimaryColor), ui = or_(theme.PowerupUI, theme.SecondaryColor),
                   border = or_(theme.PowerupBorder, theme.SecondaryColor);
  for (auto* outline : {CloseOutline.get(), BodyOutline.get(), TitleOutline.get()})
    if (outline) outline->color = border;
  for (auto* fill : {BodyFill.get(), TitleFill.get(), CloseFill.get()})
    if (fill) fill->color = bg;
  for (auto* text : {BodyText.get(), TitleText.get()})
    if (text) text->color = eng::InkOn(bg, ui, 4.5f);
  if (CloseIcon) CloseIcon->color = eng::InkOn(bg, ui, 3);
}

}  // namespace cascade
