/*
 * Lets the player browse themes, apply an unlocked one, see what a locked one needs, buy it, and
 * be told when one is won. InitializeThemes builds one item per offered theme; a tap reaches
 * OnThemeClicked, which either sets the theme or raises OnLockedTheme with the locked record.
 * ThemeLockedPanel shows progress or a price, and a purchase there repaints the list. The unlock
 * popup runs as Set, Show, Hide. Items and panels keep plain pointers to Theme records, so those
 * records must stay in place while they are in use. Whether a theme is unlocked is asked of the
 * selector at each paint, not cached here.
 */
#include "themes/theme_panels.hpp"

#include <algorithm>
#include <cctype>

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "board/templates.hpp"
#include "feedback/feedback.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/ui/ui.hpp"
#include "services/number_display.hpp"
#include "themes/theme_popups.hpp"
#include "themes/theme_selector.hpp"
#include "popups/list_items.hpp"

namespace cascade {

namespace {

ThemeSelector* Selector() { return Global::Themes(); }

std::string Progress(int current, int target) { return ToDisplay(current) + " / " + ToDisplay(target); }

}  // namespace

std::string ThemeRequirementTerm(const Theme& theme) {
  switch (theme.UnlockRequirement.requirement) {
    case Theme::UnlockType::session: return "ThemeGames";
    case Theme::UnlockType::scoreTotal: return "ThemeScoreTotal";
    case Theme::UnlockType::scoreGame: return "ThemeScoreGame";
    case Theme::UnlockType::level: return "ThemeLevel";
    // Covers none and buy. The panels test for the empty result and put a term of their own in its
    // place where they need one.
    default: return "";
  }
}

std::string ThemeNameTerm(const Theme& theme) {
  std::string name = theme.ThemeName;
  // Drops whitespace so the name can be part of a key: "Neon Night" gives "ThemeNameNeonNight".
  // The lambda takes unsigned char because std::isspace is undefined for negative values.
  name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c); }), name.end());
  return "ThemeName" + name;
}

void SubstituteThreshold(std::string& text, const Theme* theme) {
  if (text.empty() || !theme) return;
  const std::string mark = "{X}", value = ToDisplay(theme->UnlockRequirement.value);
  // The search resumes behind the inserted value, so replaced text is not scanned again. In "Reach
  // {X}" the mark is at 6; with a value shown as "500" the next search starts at 9.
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
}

// ---------------------------------------------------------------- theme list

void ThemesPanel::InitializeThemes(const std::vector<Theme>* themes) {
  // The old items go first, so a repeated call rebuilds the list instead of appending to it. With
  // a null list the grid ends up empty and is still resized.
  DeleteUIContent();
  if (themes)
    for (auto& t : *themes) {
      if (t.IsWorkInProgress) continue;
      // A theme under an A/B test is offered only when UseAB accepts its test name.
      if (t.UseABTest && !Global::UseAB(t.ABTestName)) continue;
      Add(t);
    }
  AdjustContentSize();
}

void ThemesPanel::DeleteUIContent() { DestroyItems(ThemeItems); }

void ThemesPanel::Add(const Theme& theme) {
  if (!ItemTemplate || !Content) return;
  eng::GameObject* go = eng::engine().Instantiate(ItemTemplate, {}, &Content->gameObject()->transform());
  auto* item = go ? go->GetComponent<ThemePanelItem>() : nullptr;
  if (!item) {
    eng::Log::Error("Theme item template has no ThemePanelItem");
    return;
  }
  go->name = "ThemeItem " + theme.ThemeName;  // one name per item, for tools and logs
  ThemeItems.push_back(item);
  // Points into the vector given to InitializeThemes. If that vector is reallocated or destroyed
  // while the items live, the pointer dangles.
  item->theme = &theme;
  if (item->NameLocalize) item->NameLocalize->SetTerm(ThemeNameTerm(theme));
  if (auto* s = Selector()) item->UpdateItem(s->GetCurrentTheme());
}

// True while the content is taller than the view and not at its end. The extra unit absorbs
// rounding: content of 600.5 in a view of 600 counts as fitting. Without a viewport the scroll's
// own rectangle is measured.
bool ThemesPanel::MoreBelow() const {
  if (!Scroll || !Content) return false;
  const eng::RectTransform* view = Scroll->viewport ? Scroll->viewport.get() : Scroll->GetComponent<eng::RectTransform>();
  if (!view || Content->size().y <= view->size().y + 1) return false;
  return Scroll->normalizedPosition().y > 0.02f;  // not yet scrolled to the last row
}

void ThemesPanel::Update() {
  // The state is compared first, so SetActive is called only when the hint has to change.
  if (ScrollHint && ScrollHint->activeSelf() != MoreBelow()) ScrollHint->SetActive(MoreBelow());
}

void ThemesPanel::AdjustContentSize() {
  if (Content && ItemGrid) FitContentToGrid(*Content, *ItemGrid, static_cast<int>(ThemeItems.size()));
}

void ThemesPanel::UpdatePanel() {
  ThemeSelector* s = Selector();
  if (!s) return;
  int unlocked = 0;
  for (auto& item : ThemeItems) {
    if (!item) continue;
    item->UpdateItem(s->GetCurrentTheme());
    if (item->theme && s->ThemeUnlocked(*item->theme)) ++unlocked;
  }
  // The total is the number of listed items, so themes skipped by InitializeThemes do not count: 3
  // unlocked of 12 listed reads "3/12".
  if (UnlockText) UnlockText->text = std::to_string(unlocked) + "/" + std::to_string(ThemeItems.size());
}

void ThemesPanel::OnThemeClicked(ThemePanelItem& item) {
  ThemeSelector* s = Selector();
  if (!s || !item.theme) return;
  const Theme& theme = *item.theme;
  eng::Log::Info("Theme button clicked for " + theme.ThemeName);
  if (s->ThemeUnlocked(theme)) {
    s->SetTheme(theme);
    for (auto& other : ThemeItems) {
      if (!other) continue;
      if (other->SelectGlow) other->SelectGlow->gameObject()->SetActive(other.get() == &item);
      // UpdateItem sets the glow again by comparing UIDs with the theme in use, so its result is
      // the one that stays. The other items need the call as well, since their borders and names
      // take the new theme's colours.
      other->UpdateItem(s->GetCurrentTheme());
    }
    return;
  }
  eng::Log::Info("Calling Show theme locked UI");
  OnLockedTheme.Invoke(theme);
}

void ThemePanelItem::Start() {
  auto* button = GetComponent<eng::Button>();
  auto* panel = eng::engine().FindObjectOfType<ThemesPanel>(true);
  if (!button || !panel) return;
  // The list is held as a Ref and tested at each click, so a tap after the panel has gone does
  // nothing.
  eng::Ref<ThemesPanel> list = panel;
  button->onClick.Subscribe(
      [this, list] {
        if (list) list->OnThemeClicked(*this);
      },
      this);
}

// The item shows its own theme's icon but is tinted with the colours of currentTheme, the one in
// use. Locked items hide the icon and show the lock instead.
void ThemePanelItem::UpdateItem(const Theme& currentTheme) {
  ThemeSelector* s = Selector();
  if (!theme || !s) return;
  bool unlocked = s->ThemeUnlocked(*theme);
  if (SelectGlow) SelectGlow->gameObject()->SetActive(theme->UID == s->GetCurrentTheme().UID);
  if (ThemeIcon) {
    ThemeIcon->sprite = theme->ThemeIcon;
    ThemeIcon->SetEnabled(unlocked);
  }
  if (LockIcon) {
    LockIcon->gameObject()->SetActive(!unlocked);
    LockIcon->color = currentTheme.SecondaryColor;
  }
  if (Border) Border->color = currentTheme.SecondaryColor;
  if (Name) {
    eng::Color c = currentTheme.SecondaryColor;
    // c is a fresh copy of the theme colour, so repeated updates do not dim the name further.
    c.a *= unlocked ? 1.0f : 0.6f;  // a theme still to win reads quieter
    Name->color = c;
  }
}

// ---------------------------------------------------------------- locked panel

void ThemeLockedPanel::Awake() {
  if (RequirementLocalize)
    RequirementLocalize->onModifyLocalization = [this](std::string& text) { OnModifyLocalization(text); };
}

void ThemeLockedPanel::Show(const Theme* theme) {
  if (!theme) return;
  // Must be set before SetTerm, because the localisation hook reads the threshold from it.
  currentLockedTheme = theme;
  gameObject()->SetActive(true);
  if (ThemeIcon) ThemeIcon->sprite = theme->ThemeIcon;
  if (RequirementLocalize) {
    // Set here as well as in Awake, so the {X} replacement is in place before SetTerm whichever of
    // the two runs first.
    RequirementLocalize->onModifyLocalization = [this](std::string& text) { OnModifyLocalization(text); };
    std::string term = ThemeRequirementTerm(*theme);
    // A theme for sale has no counter to name; say where it comes from.
    if (theme->UnlockRequirement.requirement == Theme::UnlockType::buy) term = "ThemeBuy";
    if (!term.empty()) RequirementLocalize->SetTerm(term);
  }
  int current = theme->GetCurrentUnlockValue(), target = theme->UnlockRequirement.value;
  // In the shop the bar is the balance on its way to the price.
  auto* shop = CurrencyRoutes::registered.get();
  const bool forSale = shop && shop->Economy() && theme->UnlockRequirement.requirement == Theme::UnlockType::buy &&
                       theme->UnlockRequirement.price > 0;
  if (forSale) {
    // Capped at the price so the bar never overfills. With a price of 500, a balance of 320 shows
    // 320 of 500 and disables the button; 800 shows 500 of 500 and enables it.
    current = std::min(shop->Diamonds(), theme->UnlockRequirement.price);
    target = theme->UnlockRequirement.price;
  }
  if (BuyButton) {
    BuyButton->gameObject()->SetActive(forSale);
    // forSale implies a shop, so the short circuit keeps a null shop from being read.
    BuyButton->interactable = forSale && shop->Diamonds() >= target;
  }
  if (BuyPrice) BuyPrice->text = ToDisplay(theme->UnlockRequirement.price);
  if (UnlockProgress) UnlockProgress->text = Progress(current, target);
  if (ProgressSlider) {
    // The range comes before the value, so the value is set against this theme's target and not
    // the previous one's.
    ProgressSlider->minValue = 0;
    ProgressSlider->maxValue = static_cast<float>(target);
    ProgressSlider->SetValueWithoutNotify(static_cast<float>(current));
  }
}

void ThemeLockedPanel::Close() { gameObject()->SetActive(false); }

void ThemeLockedPanel::Buy() {
  const Theme* theme = currentLockedTheme;
  auto* shop = CurrencyRoutes::registered.get();
  ThemeSelector* themes = Selector();
  // An already unlocked theme stops here, before Spend, so a second tap cannot charge again.
  if (!theme || !shop || !themes || themes->ThemeUnlocked(*theme)) return;
  // The price and the theme are stored in the same frame, so they land together.
  if (!shop->Spend(theme->UnlockRequirement.price)) return;
  themes->Unlock(*theme);
  Close();
  // Repaints the list so that the lock disappears and the unlocked count rises.
  if (auto* list = eng::engine().FindObjectOfType<ThemesPanel>(true)) list->UpdatePanel();
}

void ThemeLockedPanel::OnModifyLocalization(std::string& text) { SubstituteThreshold(text, currentLockedTheme); }

// ---------------------------------------------------------------- unlock popup

void ThemeUnlockPanel::Awake() {
  Type = PopupType::ThemeUnlock;
  anim = GetComponent<eng::Animator>();
  if (!Container) Container = gameObject();
  if (ObjectiveLocalize)
    ObjectiveLocalize->onModifyLocalization = [this](std::string& text) { OnModifyLocalization(text); };
}

void ThemeUnlockPanel::Set(const Theme& theme) {
  if (shown_) return;  // changing it now would show one unlock twice and skip the other
  currentTheme = &theme;
  if (Icon) Icon->sprite = theme.ThemeIcon;
  if (NameLocalize) NameLocalize->SetTerm(ThemeNameTerm(theme));
  if (ObjectiveLocalize) {
    std::string term = ThemeRequirementTerm(theme);
    // Themes with no counter to name, both free and bought ones, use "ThemeDefault".
    ObjectiveLocalize->SetTerm(term.empty() ? "ThemeDefault" : term);
  }
  if (theme.UnlockRequirement.requirement == Theme::UnlockType::none) {
    // A free theme has no goal to show; do not leave the last theme's numbers.
    if (Progress) Progress->text.clear();
    return;
  }
  int v = theme.UnlockRequirement.value;
  // The popup announces a goal already met, so the threshold stands on both sides instead of the
  // live counter.
  if (Progress) Progress->text = ToDisplay(v) + " / " + ToDisplay(v);
}

void ThemeUnlockPanel::Show() {
  if (!currentTheme) {
    // Leaving through Hide still calls ReportHidden, so a popup with nothing to show is reported
    // as closed.
    Hide();
    return;
  }
  std::string state = "ThemeUnlock";
  if (currentTheme->UnlockRequirement.requirement == Theme::UnlockType::none) {
    state = "ThemeUnlockDefault";
    if (!DefaultThemePopupsEnabled()) {
      Hide();
      return;
    }
  }
  // From here until Hide, Set is ignored and currentTheme stays the theme on screen. The early
  // exits above come before this.
  shown_ = true;
  if (Container) Container->SetActive(true);
  if (anim && anim->HasState(state)) anim->Play(state);
  if (auto* s = Sound()) s->UnlockTheme();
  if (auto* gm = GameManager::instance.get()) gm->BlockInput = true;
  ThemeSelector* sel = Selector();
  if (!sel) return;
  // The effect and the button colours come from the theme in use, not from the one just won.
  const Theme& inUse = sel->GetCurrentTheme();
  if (auto vfx = Templates::Find(inUse.ThemeUnlockVFX); vfx && VFXContainer)
    currentVFX = eng::engine().Instantiate(vfx, VFXContainer->transform().position(), &VFXContainer->transform());
  if (applyThemeBtn) {
    if (auto* bg = applyThemeBtn->GetComponent<eng::Image>()) bg->color = inUse.PlayButtonBG;
    auto images = applyThemeBtn->gameObject()->GetComponentsInChildren<eng::Image>(true);
    // Index 0 is taken to be the button's own face, coloured above, and index 1 its icon; the size
    // test covers a button without one.
    if (images.size() > 1) images[1]->color = inUse.PlayButtonIcon;
  }
}

void ThemeUnlockPanel::Hide() {
  if (auto* gm = GameManager::instance.get()) gm->BlockInput = false;
  if (currentTheme) ReleaseThemeUnlockPopup(*currentTheme);
  shown_ = false;
  if (Container) Container->SetActive(false);
  if (currentVFX) eng::engine().Destroy(currentVFX.get());
  currentVFX.reset();
  // Comes last: shown_ is already false and the old effect released, so if this leads straight to
  // another Set and Show, the new theme is accepted and its effect is not destroyed here.
  ReportHidden();
}

void ThemeUnlockPanel::ApplyTheme() {
  // Applied before Hide, which reports the popup closed and may let another theme take over
  // currentTheme.
  if (auto* s = Selector(); s && currentTheme) s->SetTheme(*currentTheme);
  Hide();
}

void ThemeUnlockPanel::OnModifyLocalization(std::string& text) { SubstituteThreshold(text, currentTheme); }

}  // namespace cascade
