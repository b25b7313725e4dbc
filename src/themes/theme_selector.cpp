/*
 * Loads the theme catalogue, fills the gaps of the chosen theme and paints the running scene with
 * it. SetTheme is the centre: it stores the choice, rebuilds currentTheme and look_ together,
 * paints camera, cards, listed UI elements and banner strip, and starts a short routine that
 * raises OnThemeSet. UI elements enter the lists through UIModule, either during a scene build or
 * from their own Start. Awake has to run before Start, because it sets the catalogue and the
 * camera that Start relies on.
 */
#include "themes/theme_selector.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/global.hpp"
#include "board/card.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/files/resources.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderers.hpp"
#include "platform/services/publisher.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/ui.hpp"
#include "services/player_prefs_manager.hpp"
#include "themes/theme_popups.hpp"
#include "themes/theme_sprites.hpp"

namespace cascade {

namespace {

constexpr const char* kMainMenuSceneName = "1_Main_Menu";

// Serves when the catalogue holds no theme at all, and as the last resort of
// ThemeSelector::GetDefaultTheme.
Theme BuiltInDefault() {
  Theme t;
  t.ThemeName = "Default";
  t.UID = "default";
  t.PrimaryColor = {0.12f, 0.14f, 0.2f, 1};
  t.SecondaryColor = {1, 1, 1, 1};
  t.CardBorderColor = {{1, 1, 1, 1}};
  t.CardBorderSprite = "CardBorder";
  t.CardBackColor = {0.22f, 0.25f, 0.33f, 1};
  t.UseCustomFont = true;
  t.cardFontColor = {{1, 1, 1, 1}};
  t.font = "DejaVuSans-Bold";
  t.tmpFont = "DejaVuSans-Bold";
  t.CardBody = "CardBody";
  t.WildIcon = "WildIcon";
  t.UndoIcon = "UndoIcon";
  t.RockyIcon = "RockyIcon";
  t.BombyIcon = "BombyIcon";
  t.DiamondIcon = "DiamondIcon";
  t.CardExplosion = "CardExplosion";
  t.BombExplosion = "BombExplosion";
  t.WildCardExplosion = "WildCardExplosion";
  t.CardGlowSprite = "DropGlow";
  t.OpenSlotGlowSprite = "OpenSlotGlow";
  t.DiscardGlowSprite = "DropGlow";
  t.UseCustomColors = true;
  for (int i = 0; i < Global::cardsInDeck; ++i) {
    // The colours run in a straight line over the card values: value 0 gives (0.4, 0.8, 0.9) and
    // value 11 gives (0.9, 0.3, 0.6).
    float h = i / 11.0f;
    t.CardColors.push_back({0.4f + 0.5f * h, 0.8f - 0.5f * h, 0.9f - 0.3f * h, 1});
  }
  t.CardSprites.assign(Global::cardsInDeck, std::string());
  return t;
}


// Replaces red, green and blue; the element keeps its own alpha.
eng::Color Recolour(eng::Color was, eng::Color layer) { return {layer.r, layer.g, layer.b, was.a}; }

template <class T>
void Prune(std::vector<eng::Ref<T>>& list) {
  std::erase_if(list, [](const eng::Ref<T>& r) { return !r; });
}

// An element can arrive twice, from Tag and again from UIModule::Start when dynamicUI is set, so
// the list is searched before adding. A null element is ignored.
template <class T>
void AddUnique(std::vector<eng::Ref<T>>& list, T* element) {
  if (!element) return;
  for (auto& r : list)
    if (r.get() == element) return;
  list.push_back(element);
}

template <class T>
void RemoveFrom(std::vector<eng::Ref<T>>& list, T* element) {
  std::erase_if(list, [&](const eng::Ref<T>& r) { return !r || r.get() == element; });
}

// The gradient's alpha at a time, from its alpha keys (opaque when none).
float AlphaAt(const ColorGradient& g, float t) {
  if (g.alphaKeys.empty()) return 1;
  auto keys = g.alphaKeys;
  std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  if (t <= keys.front().time) return keys.front().alpha;
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      // t lies after the previous key here, and k is how far it has come towards the next: with
      // alpha 1 at time 0 and alpha 0 at time 1, t = 0.25 gives alpha 0.75.
      float k = span > 0 ? (t - keys[i - 1].time) / span : 1;
      return keys[i - 1].alpha + (keys[i].alpha - keys[i - 1].alpha) * k;
    }
  return keys.back().alpha;
}

}  // namespace

// ---------------------------------------------------------------- catalogue

const Theme* ThemeSettings::GetTheme(const std::string& themeUID) const {
  // The first theme with the UID wins if two share it. The pointer leads into Themes, so it
  // dangles once that vector changes.
  for (auto& t : Themes)
    if (t.UID == themeUID) return &t;
  // Ends the recursion below: when the default is absent too, the second call stops here instead
  // of calling itself for ever.
  if (themeUID == defaultThemeUID) return nullptr;
  eng::Log::Info("Unable to find theme : " + themeUID + ". Using default theme instead");
  return GetTheme(defaultThemeUID);
}

// Anything but an object gives empty settings, and a Themes entry that is not an array gives no
// themes; Load makes up for both.
ThemeSettings ThemeSettings::FromJson(const nlohmann::json& j) {
  ThemeSettings s;
  if (!j.is_object()) return s;
  s.defaultThemeUID = j.value("defaultThemeUID", std::string());
  s.UnlockAllThemes = j.value("UnlockAllThemes", false);
  if (auto it = j.find("Themes"); it != j.end() && it->is_array())
    for (auto& t : *it) s.Themes.push_back(ThemeFromJson(t));
  return s;
}

ThemeSettings ThemeSettings::Load() {
  auto j = eng::resources::SharedJson("ThemeSettings.json");
  ThemeSettings s;
  if (j && j->is_object()) {
    s = FromJson(*j);
  } else {
    eng::Log::Error("ThemeSettings missing or unreadable: using the built-in theme");
  }
  // Also catches a readable file that lists no themes. The default UID changes along with the
  // theme, or looking up the default would miss it.
  if (s.Themes.empty()) {
    s.Themes.push_back(BuiltInDefault());
    s.defaultThemeUID = s.Themes.front().UID;
  }
  // A wrong default UID is only logged; the lookup then gives null, and the selector falls back to
  // the built-in theme.
  bool hasDefault = std::any_of(s.Themes.begin(), s.Themes.end(), [&](auto& t) { return t.UID == s.defaultThemeUID; });
  if (!hasDefault) eng::Log::Error("ThemeSettings: no theme has the default UID " + s.defaultThemeUID);
  RegisterThemeIcons(s);
  return s;
}

// ---------------------------------------------------------------- lifecycle

void ThemeSelector::Awake() {
  themeSettings = ThemeSettings::Load();
  if (Global::instance) {
    Global::instance->themes = this;
    BoardThemes::registered = this;
  }
  if (eng::PlayerPrefs::HasKey(PlayerPrefsManager::themeKey))
    unlockedThemes = PlayerPrefsManager::GetUnlockedThemes();
  else
    eng::Log::Info("No unlocked themes found");
  UnlockAllThemes = themeSettings.UnlockAllThemes;
  Camera = eng::Camera::main();
}

void ThemeSelector::Start() {
  // Set before SetTheme runs, because PaintBanner compares it with the main menu's scene name.
  currentSceneName = eng::engine().activeSceneName();
  std::string uid = eng::PlayerPrefs::HasKey(saveKey) ? eng::PlayerPrefs::GetString(saveKey)
                                                      : themeSettings.defaultThemeUID;
  // Points into themeSettings.Themes, so the catalogue must stay unchanged from here on.
  defaultTheme = themeSettings.GetDefaultTheme();
  const Theme* theme = GetTheme(uid);
  if (!theme) theme = &GetDefaultTheme();
  eng::Log::Info("Using Theme : " + theme->ThemeName);
  SetTheme(*theme);
}

void ThemeSelector::Update() {
  // The flag folds any number of Refresh calls since the last update into one SetTheme.
  if (!refreshTheme) return;
  eng::Log::Info("Refreshing UI");
  SetTheme(GetCurrentTheme());
  refreshTheme = false;
}

// ---------------------------------------------------------------- applying

const Theme& ThemeSelector::GetDefaultTheme() const {
  // Tries the cached pointer, then the catalogue, then a built-in theme. The last is a static, so
  // the reference outlives the call.
  if (defaultTheme) return *defaultTheme;
  if (const Theme* d = themeSettings.GetDefaultTheme()) return *d;
  static const Theme fallback = BuiltInDefault();
  return fallback;
}

// Lets callers ask before Start has chosen a theme: the stored choice is merged on the spot, but
// nothing is painted or saved. The reference is into currentTheme, so its contents change with the
// next SetTheme.
const Theme& ThemeSelector::GetCurrentTheme() {
  if (!currentTheme) {
    std::string uid = eng::PlayerPrefs::GetString(saveKey, "");
    const Theme* t = GetTheme(uid);
    GenerateCurrentTheme(t ? *t : GetDefaultTheme());
  }
  return *currentTheme;
}

const BoardLook& ThemeSelector::CurrentLook() {
  GetCurrentTheme();
  return look_;
}

void ThemeSelector::OnLookSet(std::function<void(const BoardLook&)> fn, const eng::Object* owner) {
  // Subscribed in among the theme's own listeners, so everything recolours in the order it always did.
  OnThemeSet.Subscribe([this, fn = std::move(fn)](const Theme&) { fn(CurrentLook()); }, owner);
}

// The camera and the listed elements take their colours from the record as passed in, while cards
// and OnThemeSet get the merged theme. The merge therefore has to come before the cards.
void ThemeSelector::SetTheme(const Theme& record) {
  // A copy: the record may be the current theme, which step 2 replaces.
  const Theme theme = record;
  eng::PlayerPrefs::SetString(saveKey, theme.UID);
  GenerateCurrentTheme(theme);
  if (Camera) {
    Camera->backgroundColor = theme.PrimaryColor;
    if (auto* g = Camera->GetComponent<eng::GradientBackground>()) {
      if (theme.UseGradientBackground) {
        g->SetEnabled(true);
        g->colors.clear();
        g->times.clear();
        for (auto& key : theme.Gradient.colorKeys) {
          if (static_cast<int>(g->colors.size()) >= eng::GradientBackground::kMaxColors) break;
          eng::Color c = key.color;
          // A stop holds one colour with its own alpha, while the theme keeps alpha in separate
          // keys, so alpha is sampled at the colour key's time. Alpha keys in between add no stop.
          c.a = AlphaAt(theme.Gradient, key.time);
          g->colors.push_back(c);
          g->times.push_back(key.time);
        }
        if (g->colors.empty()) g->colors.push_back(theme.PrimaryColor);
        // Cast by number, so both enums must keep their values in the same order.
        g->type = static_cast<eng::GradientType>(static_cast<int>(theme.GradientType));
        g->inverted = theme.InvertDirection;
        g->radialOrigin = {theme.RadialOriginX, theme.RadialOriginY};
      } else {
        g->SetEnabled(false);
      }
    }
  }
  const BoardLook& look = CurrentLook();
  // Hidden cards are included, so they have the new look when they appear; only active ones redraw
  // their value now.
  for (Card* card : eng::engine().FindObjectsOfType<Card>(true)) {
    card->UpdateTheme(look);
    if (card->gameObject()->activeInHierarchy()) card->UpdateValue();
  }
  PaintLists(theme);
  PaintBanner(theme);
  StartRoutine(DelayedThemeInvoke());
}

eng::Routine ThemeSelector::DelayedThemeInvoke() {
  co_await eng::Seconds{0.01f};
  if (OnThemeSet.count() > 0) {
    eng::Log::Info("Called On Theme Set");
    // The theme is read after the wait, not before: if a second SetTheme falls within the delay,
    // both routines report the later theme.
    OnThemeSet.Invoke(GetCurrentTheme());
  }
}

// Each layer gets its fonts first and its colours second. setFont may still meet dead references,
// so it tests each element; paint prunes its list first and can then dereference without a test.
void ThemeSelector::PaintLists(const Theme& theme) {
  // Fonts are the record's own; an empty name keeps the element's font.
  auto setFont = [](auto& list, const std::string& font) {
    if (font.empty()) return;
    for (auto& e : list)
      if (e) e->font = font;
  };
  auto paint = [](auto& list, eng::Color layer) {
    Prune(list);
    for (auto& e : list) e->color = Recolour(e->color, layer);
  };
  // Plain text takes font and rich text takes tmpFont; images and sprites have only a colour.
  setFont(textBG, theme.font);
  setFont(meshTextBG, theme.font);
  setFont(richTextBG, theme.tmpFont);
  setFont(richTextUIBG, theme.tmpFont);
  paint(textBG, theme.PrimaryColor);
  paint(imageBG, theme.PrimaryColor);
  paint(spriteRenderBG, theme.PrimaryColor);
  paint(meshTextBG, theme.PrimaryColor);
  paint(richTextBG, theme.PrimaryColor);
  paint(richTextUIBG, theme.PrimaryColor);
  setFont(textFG, theme.font);
  setFont(meshTextFG, theme.font);
  setFont(richTextFG, theme.tmpFont);
  setFont(richTextUIFG, theme.tmpFont);
  paint(textFG, theme.SecondaryColor);
  paint(imageFG, theme.SecondaryColor);
  paint(spriteRenderFG, theme.SecondaryColor);
  paint(meshTextFG, theme.SecondaryColor);
  paint(richTextFG, theme.SecondaryColor);
  paint(richTextUIFG, theme.SecondaryColor);
}

void ThemeSelector::PaintBanner(const Theme& theme) {
  eng::GameObject* banner = eng::engine().FindWithTag("BannerBackground");
  if (!banner || banner->transform().childCount() == 0) return;  // a scene without the strip
  eng::GameObject* strip = banner->transform().GetChild(0)->gameObject();
  if (currentSceneName == kMainMenuSceneName) {
    strip->SetActive(false);
    return;
  }
  // Only under a banner: the local service draws none, and an empty strip read as a fault.
  strip->SetActive(eng::PublisherSdk::Get().BannerOnScreen());
  if (auto* image = strip->GetComponent<eng::Image>()) image->color = theme.SecondaryColor;
}

void ThemeSelector::GenerateCurrentTheme(const Theme& newTheme) {
  // GetCurrentTheme can lead here before Start has set the pointer.
  if (!defaultTheme) defaultTheme = themeSettings.GetDefaultTheme();
  currentTheme = Merge(newTheme, GetDefaultTheme());
  look_ = LookOf(*currentTheme);
}

// Works on a copy and treats a clear colour or an empty name as unset. Some gaps are filled from
// the theme's own two main colours, others from the default theme. PrimaryColor and SecondaryColor
// themselves are not filled, so the record has to set them.
Theme ThemeSelector::Merge(const Theme& newTheme, const Theme& d) {
  Theme n = newTheme.Clone(false);
  auto fill = [](eng::Color& c, const eng::Color& with) {
    if (IsClear(c)) c = with;
  };
  auto absent = [](std::string& s, const std::string& with) {
    if (s.empty()) s = with;
  };
  fill(n.CardBackColor, n.SecondaryColor);
  absent(n.CardBorderSprite, d.CardBorderSprite);
  // Cards read entry 0, so an empty list gets one to fill.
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
  // Without a custom discard pile the record's own discard values are overwritten, not just
  // completed.
  if (!n.UseCustomDiscard) {
    n.DiscardFillColor = n.PrimaryColor;
    n.DiscardUIColor = n.SecondaryColor;
    // The base is drawn under the pile's icon: translucent, as the default
    // theme's, so the icon in the same colour shows on it.
    n.DiscardBorderColor = {n.SecondaryColor.r, n.SecondaryColor.g, n.SecondaryColor.b, 0.25f};
    n.DiscardGlowColor = n.SecondaryColor;
    n.DiscardGlowSprite = d.DiscardGlowSprite;
  }
  absent(n.DiscardGlowSprite, d.DiscardGlowSprite);
  if (!n.UseCustomFont) {
    n.font = d.font;
    n.tmpFont = d.tmpFont;
    n.cardFontColor = d.cardFontColor;
  }
  // The level badges' numbers are drawn in the bar's colour on its track: a
  // track a shade off the ground, so they show.
  fill(n.LevelSliderBG, eng::Color::Lerp(n.PrimaryColor, n.SecondaryColor, 0.15f));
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
  // The colours are replaced as a whole list; single entries of a custom list are not filled.
  if (!n.UseCustomColors) n.CardColors = d.CardColors;
  return n;
}

BoardLook ThemeSelector::LookOf(const Theme& t) {
  BoardLook l;
  l.ThemeName = t.ThemeName;
  l.SecondaryColor = t.SecondaryColor;
  // The primary colour comes first, then the gradient's key colours in list order: a gradient of
  // three keys gives four entries.
  l.BackgroundColors = {t.PrimaryColor};
  if (t.UseGradientBackground)
    for (const auto& key : t.Gradient.colorKeys) l.BackgroundColors.push_back(key.color);
  l.CardBody = t.CardBody;
  l.CardColors = t.CardColors;
  l.UseCustomColors = t.UseCustomColors;
  l.UseCustomSprites = t.UseCustomSprites;
  l.CardSprites = t.CardSprites;
  for (std::size_t i = 0; i < kPowerUpTypes; ++i) l.TypeIcons[i] = t.IconOf(kCardTypes[i].type);
  l.CardBorderSprite = t.CardBorderSprite;
  l.CardBorderColor = t.CardBorderColor;
  l.UseCustomFont = t.UseCustomFont;
  l.font = t.font;
  l.cardFontColor = t.cardFontColor;
  l.UseCustomOuterglow = t.UseCustomOuterglow;
  l.OpenSlotGlowColor = t.OpenSlotGlowColor;
  l.OpenSlotGlowSprite = t.OpenSlotGlowSprite;
  l.CardGlowColor = t.CardGlowColor;
  l.CardGlowSprite = t.CardGlowSprite;
  l.CardExplosion = t.CardExplosion;
  l.WildCardExplosion = t.WildCardExplosion;
  l.BombExplosion = t.BombExplosion;
  l.CardBackColor = t.CardBackColor;
  l.UndoUIColor = t.UndoUIColor;
  l.ActiveBG = t.ActiveBG;
  l.InactiveBG = t.InactiveBG;
  l.AdIconBG = t.AdIconBG;
  l.GameLogoPlaceHolderBG = t.GameLogoPlaceHolderBG;
  l.GameLogoPlaceHolderUI = t.GameLogoPlaceHolderUI;
  return l;
}

// ---------------------------------------------------------------- modules

void ThemeSelector::AddModule(UIModule& m) {
  // The layer picks background or foreground, the component kind picks the list. text and
  // richTextUI both hold Text, meshText and richText both hold TextMesh; they are kept apart
  // because PaintLists gives them different fonts.
  bool bg = m.type == UIModule::Type::background;
  switch (m.componentType) {
    case UIModule::ComponentType::text: AddUnique(bg ? textBG : textFG, m.Get<eng::Text>()); break;
    case UIModule::ComponentType::image: AddUnique(bg ? imageBG : imageFG, m.Get<eng::Image>()); break;
    case UIModule::ComponentType::spriteRenderer:
      AddUnique(bg ? spriteRenderBG : spriteRenderFG, m.Get<eng::SpriteRenderer>());
      break;
    case UIModule::ComponentType::meshText: AddUnique(bg ? meshTextBG : meshTextFG, m.Get<eng::TextMesh>()); break;
    case UIModule::ComponentType::richText: AddUnique(bg ? richTextBG : richTextFG, m.Get<eng::TextMesh>()); break;
    case UIModule::ComponentType::richTextUI: AddUnique(bg ? richTextUIBG : richTextUIFG, m.Get<eng::Text>()); break;
    default: break;  // not a kind the selector paints
  }
}

void ThemeSelector::RemoveModule(UIModule& m) {
  // Chooses the list as AddModule does, so type and componentType must not change in between, or
  // the element stays in its old list.
  bool bg = m.type == UIModule::Type::background;
  switch (m.componentType) {
    case UIModule::ComponentType::text: RemoveFrom(bg ? textBG : textFG, m.Get<eng::Text>()); break;
    case UIModule::ComponentType::image: RemoveFrom(bg ? imageBG : imageFG, m.Get<eng::Image>()); break;
    case UIModule::ComponentType::spriteRenderer:
      RemoveFrom(bg ? spriteRenderBG : spriteRenderFG, m.Get<eng::SpriteRenderer>());
      break;
    case UIModule::ComponentType::meshText: RemoveFrom(bg ? meshTextBG : meshTextFG, m.Get<eng::TextMesh>()); break;
    case UIModule::ComponentType::richText: RemoveFrom(bg ? richTextBG : richTextFG, m.Get<eng::TextMesh>()); break;
    case UIModule::ComponentType::richTextUI:
      RemoveFrom(bg ? richTextUIBG : richTextUIFG, m.Get<eng::Text>());
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- unlocks

bool ThemeSelector::ThemeUnlocked(const Theme& theme) const {
  return UnlockAllThemes || std::find(unlockedThemes.begin(), unlockedThemes.end(), theme.UID) != unlockedThemes.end();
}

// Tells only whether the rule is met, even for a theme already recorded; Unlock filters those out.
bool ThemeSelector::IsNewUnlockedTheme(const Theme& theme) {
  if (theme.IsWorkInProgress) return false;
  if (theme.UseABTest && !Global::UseAB(theme.ABTestName)) return false;
  return !theme.IsLocked();
}

void ThemeSelector::CheckNewThemeUnlocked() {
  if (!Global::IsGameModeRegular()) return;
  // The rules are checked before the first unlock is recorded, so one unlock cannot influence
  // another rule in the same call.
  std::vector<std::string> met;
  for (auto& t : themeSettings.Themes)
    if (IsNewUnlockedTheme(t)) met.push_back(t.UID);
  for (auto& uid : met)
    if (const Theme* t = GetTheme(uid)) Unlock(*t);
}

bool ThemeSelector::Unlock(const Theme& theme) {
  // Searches the list itself instead of asking ThemeUnlocked, so themes are recorded even while
  // UnlockAllThemes is on; only the popup is left out then.
  if (std::find(unlockedThemes.begin(), unlockedThemes.end(), theme.UID) != unlockedThemes.end()) return false;
  unlockedThemes.push_back(theme.UID);
  PlayerPrefsManager::SetUnlockedThemes(unlockedThemes);
  // ReleaseThemeUnlockPopup later matches the queue's entries by address, so theme should be the
  // catalogue's own record and not a temporary copy.
  if (!UnlockAllThemes) ShowThemeUnlockPopup(theme);
  return true;
}

// ---------------------------------------------------------------- UIModule

void UIModule::Start() {
  if (dynamicUI) AddToThemeSelector();
}

void UIModule::OnDestroy() {
  if (dynamicUI) RemoveFromThemeSelector();
}

void UIModule::AddToThemeSelector() {
  if (!Global::Themes()) return;
  Global::Themes()->AddModule(*this);
  Global::Themes()->Refresh();
}

void UIModule::RemoveFromThemeSelector() {
  if (Global::Themes()) Global::Themes()->RemoveModule(*this);
}

namespace {

// During a scene build the app root still points at the last scene's selector
// (or none), so look for the one being built.
ThemeSelector* BuildingSelector() { return eng::engine().FindObjectOfType<ThemeSelector>(true); }

// The fields are set before AddModule because it chooses the list by them. No refresh is asked
// for, since the selector being built applies a theme in its own Start.
template <class T>
T& Tag(T& element, UIModule::Type layer, UIModule::ComponentType kind) {
  auto& m = element.gameObject()->template AddComponent<UIModule>();
  m.type = layer;
  m.componentType = kind;
  if (auto* s = BuildingSelector()) s->AddModule(m);
  return element;
}

}  // namespace

// richText is read once, here; switching it later leaves the element in the list chosen now.
eng::Text& Themed(eng::Text& e, UIModule::Type layer) {
  return Tag(e, layer, e.richText ? UIModule::ComponentType::richTextUI : UIModule::ComponentType::text);
}
eng::Image& Themed(eng::Image& e, UIModule::Type layer) { return Tag(e, layer, UIModule::ComponentType::image); }
eng::SpriteRenderer& Themed(eng::SpriteRenderer& e, UIModule::Type layer) {
  return Tag(e, layer, UIModule::ComponentType::spriteRenderer);
}
eng::TextMesh& Themed(eng::TextMesh& e, UIModule::Type layer) {
  return Tag(e, layer, e.richText ? UIModule::ComponentType::richText : UIModule::ComponentType::meshText);
}

}  // namespace cascade
