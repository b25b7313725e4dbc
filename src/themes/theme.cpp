/*
 * Creates themes from scratch, by copying or from JSON, and answers whether a theme is still
 * locked. The JSON path starts from a default Theme and overwrites fields whose keys are present,
 * so a partial entry keeps the defaults for the rest. The lock is not stored: it is worked out on
 * each call by comparing the required value with progress read from Global, the game manager or
 * the board levels.
 */
#include "themes/theme.hpp"
#include "platform/files/json_number.hpp"

#include <nlohmann/json.hpp>

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/game_manager.hpp"
#include "platform/core/log.hpp"
#include "board/board_services.hpp"

namespace cascade {

Theme Theme::CreateNew() {
  Theme t;
  t.UID = Global::GenerateUID();
  // One empty slot for each card in the deck, so a sprite can be set by index without growing the
  // list.
  t.CardSprites.assign(Global::cardsInDeck, std::string());
  return t;
}

// The copy keeps the source's UID, so the two cannot be told apart by it. With deepCopy true the
// card sprites become empty slots, one for each card in the deck; with false they are the source's
// own.
Theme Theme::Clone(bool deepCopy) const {
  Theme copy = *this;
  // The merged theme always draws card bodies opaque.
  for (auto& c : copy.CardColors) c.a = 1;
  if (deepCopy) copy.CardSprites.assign(Global::cardsInDeck, std::string());
  return copy;
}

// Gives progress in the same unit as UnlockRequirement.value, so that IsLocked can compare the two
// directly. When the game manager or the level object does not exist, progress is 0 and a theme
// with a positive requirement stays locked.
int Theme::GetCurrentUnlockValue() const {
  GameManager* gm = GameManager::instance.get();
  switch (UnlockRequirement.requirement) {
    case UnlockType::session: return Global::GetGameSession();
    case UnlockType::scoreTotal: return gm ? gm->totalScore : 0;
    case UnlockType::scoreGame: return gm ? gm->GetScore() : 0;
    case UnlockType::level: {
      BoardLevels* lvl = Singleton<BoardLevels>::instance();
      return lvl ? lvl->GetCurrentLevel() : 0;
    }
    // Neither kind has progress to measure; IsLocked decides both without calling here.
    case UnlockType::none:
    case UnlockType::buy: break;
  }
  return 0;
}

const std::string& Theme::IconOf(CardType type) const {
  // The method returns a reference, so its empty answer must outlive the call; a local string
  // would leave the caller with a dangling one.
  static const std::string none;
  switch (type) {
    case CardType::Undo: return UndoIcon;
    case CardType::Wild: return WildIcon;
    case CardType::Rocky: return RockyIcon;
    case CardType::Bomby: return BombyIcon;
    case CardType::Diamond: return DiamondIcon;
    case CardType::Normal: break;
  }
  return none;
}

bool Theme::IsLocked() const {
  switch (UnlockRequirement.requirement) {
    case UnlockType::none: return false;
    case UnlockType::session:
    case UnlockType::scoreTotal:
    case UnlockType::scoreGame:
    // Reaching the value is enough: with a requirement of 5, progress of 4 is locked and 5 is not.
    case UnlockType::level: return GetCurrentUnlockValue() < UnlockRequirement.value;
    case UnlockType::buy: break;
  }
  return true;  // buy, and any value the catalogue should not hold
}

namespace {

// The type of the destination picks the Get overload, which lets one macro serve every kind of
// field. Both members are references, so a Reader must not outlive the JSON and the name it was
// built from.
struct Reader {
  const nlohmann::json& j;
  const std::string& name;
  void Get(const char* key, bool& out) const {
    // A value of another type is passed over without a log line, and the field keeps what it had.
    if (auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
  }
  void Get(const char* key, int& out) const { out = eng::NumberOr(j, key, out, "Theme " + name); }
  void Get(const char* key, float& out) const { out = eng::NumberOr(j, key, out, "Theme " + name); }
  void Get(const char* key, std::string& out) const {
    if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
  }
  // On failure out is left untouched, so whatever the caller put there beforehand is the result.
  bool Color(const nlohmann::json& v, eng::Color& out) const {
    if (auto c = v.is_string() ? eng::ParseHexColor(v.get<std::string>()) : std::nullopt) {
      out = *c;
      return true;
    }
    eng::Log::Warning(eng::Str("Theme ", name, ": bad colour ", v.dump()));
    return false;
  }
  void Get(const char* key, eng::Color& out) const {
    if (auto it = j.find(key); it != j.end()) Color(*it, out);
  }
  // A list that is present replaces the default one entirely, even when it is empty. A bad entry
  // still takes its place, as the clear colour, so three entries with a bad middle one give three
  // colours and the last keeps index 2.
  void Get(const char* key, std::vector<eng::Color>& out) const {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return;
    out.clear();
    for (auto& v : *it) {
      eng::Color c = eng::Color::Clear();
      Color(v, c);
      out.push_back(c);
    }
  }
  void Get(const char* key, std::vector<std::string>& out) const {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return;
    out.clear();
    // An entry that is not a string becomes an empty one, again to keep the later entries at their
    // own indices.
    for (auto& v : *it) out.push_back(v.is_string() ? v.get<std::string>() : std::string());
  }
};

}  // namespace

Theme ThemeFromJson(const nlohmann::json& j) {
  Theme t;
  if (!j.is_object()) return t;
  // Used for the log lines. When the key is absent they show "?", while the theme's own ThemeName
  // keeps its default.
  std::string name = j.value("ThemeName", std::string("?"));
  Reader r{j, name};
// The member's name is also its JSON key, so renaming a member changes the key it is read from,
// and existing data under the old key would be passed over.
#define CASCADE_THEME_FIELD(f) r.Get(#f, t.f)
  CASCADE_THEME_FIELD(IsWorkInProgress);
  CASCADE_THEME_FIELD(UseABTest);
  CASCADE_THEME_FIELD(ABTestName);
  CASCADE_THEME_FIELD(ThemeName);
  CASCADE_THEME_FIELD(UID);
  CASCADE_THEME_FIELD(ThemeIcon);
  CASCADE_THEME_FIELD(PrimaryColor);
  CASCADE_THEME_FIELD(SecondaryColor);
  CASCADE_THEME_FIELD(CardBorderColor);
  CASCADE_THEME_FIELD(CardBorderSprite);
  CASCADE_THEME_FIELD(CardBackColor);
  CASCADE_THEME_FIELD(UseCustomLogo);
  CASCADE_THEME_FIELD(LogoTitleColor);
  CASCADE_THEME_FIELD(Logo48Color);
  CASCADE_THEME_FIELD(UseGradientBackground);
  CASCADE_THEME_FIELD(InvertDirection);
  CASCADE_THEME_FIELD(RadialOriginX);
  CASCADE_THEME_FIELD(RadialOriginY);
  CASCADE_THEME_FIELD(PlayButtonBG);
  CASCADE_THEME_FIELD(PlayButtonIcon);
  CASCADE_THEME_FIELD(RestartButtonBG);
  CASCADE_THEME_FIELD(RestartButtonIcon);
  CASCADE_THEME_FIELD(ThemeButtonBG);
  CASCADE_THEME_FIELD(ThemeButtonIcon);
  CASCADE_THEME_FIELD(ChallengesBG);
  CASCADE_THEME_FIELD(ChallengesIcon);
  CASCADE_THEME_FIELD(UseCustomOuterglow);
  CASCADE_THEME_FIELD(OpenSlotGlowColor);
  CASCADE_THEME_FIELD(OpenSlotGlowSprite);
  CASCADE_THEME_FIELD(CardGlowColor);
  CASCADE_THEME_FIELD(CardGlowSprite);
  CASCADE_THEME_FIELD(UseCustomDiscard);
  CASCADE_THEME_FIELD(DiscardFillColor);
  CASCADE_THEME_FIELD(DiscardUIColor);
  CASCADE_THEME_FIELD(DiscardBorderColor);
  CASCADE_THEME_FIELD(DiscardGlowColor);
  CASCADE_THEME_FIELD(DiscardGlowSprite);
  CASCADE_THEME_FIELD(UseCustomFont);
  CASCADE_THEME_FIELD(font);
  CASCADE_THEME_FIELD(tmpFont);
  CASCADE_THEME_FIELD(cardFontColor);
  CASCADE_THEME_FIELD(UndoUIColor);
  CASCADE_THEME_FIELD(InactiveBG);
  CASCADE_THEME_FIELD(ActiveBG);
  CASCADE_THEME_FIELD(AdIconBG);
  CASCADE_THEME_FIELD(RefreshUIColor);
  CASCADE_THEME_FIELD(RefreshInactiveBG);
  CASCADE_THEME_FIELD(RefreshActiveBG);
  CASCADE_THEME_FIELD(RefreshAdIconBG);
  CASCADE_THEME_FIELD(ParticleSystem);
  CASCADE_THEME_FIELD(BackgroundDecal);
  CASCADE_THEME_FIELD(GameLogoPlaceHolderBG);
  CASCADE_THEME_FIELD(GameLogoPlaceHolderUI);
  CASCADE_THEME_FIELD(LevelSliderUI);
  CASCADE_THEME_FIELD(LevelSliderBG);
  CASCADE_THEME_FIELD(LevelupBG);
  CASCADE_THEME_FIELD(LevelupBorder);
  CASCADE_THEME_FIELD(LevelupUI);
  CASCADE_THEME_FIELD(PowerupBG);
  CASCADE_THEME_FIELD(PowerupBorder);
  CASCADE_THEME_FIELD(PowerupUI);
  CASCADE_THEME_FIELD(UseCustomCards);
  CASCADE_THEME_FIELD(CardBody);
  CASCADE_THEME_FIELD(WildIcon);
  CASCADE_THEME_FIELD(UndoIcon);
  CASCADE_THEME_FIELD(RockyIcon);
  CASCADE_THEME_FIELD(BombyIcon);
  CASCADE_THEME_FIELD(DiamondIcon);
  CASCADE_THEME_FIELD(BombExplosion);
  CASCADE_THEME_FIELD(CardExplosion);
  CASCADE_THEME_FIELD(WildCardExplosion);
  CASCADE_THEME_FIELD(ThemeUnlockVFX);
  CASCADE_THEME_FIELD(UseCustomColors);
  CASCADE_THEME_FIELD(CardColors);
  CASCADE_THEME_FIELD(UseCustomSprites);
  CASCADE_THEME_FIELD(CardSprites);
#undef CASCADE_THEME_FIELD
  // Filled in place rather than through the list reader: colours after the fourth are ignored, and
  // a shorter list or a bad colour leaves the default at that index.
  if (auto it = j.find("LogoCardColors"); it != j.end() && it->is_array())
    for (std::size_t i = 0; i < 4 && i < it->size(); ++i) r.Color((*it)[i], t.LogoCardColors[i]);
  if (auto it = j.find("UnlockRequirement"); it != j.end() && it->is_object()) {
    const std::string where = "Theme " + name + " UnlockRequirement";
    // Once the object is present, the fallback for each of its three numbers is 0, not the value
    // the default theme holds. The range is not checked here; IsLocked answers true for a
    // requirement it does not know.
    t.UnlockRequirement.requirement = static_cast<Theme::UnlockType>(eng::NumberOr(*it, "requirement", 0, where));
    t.UnlockRequirement.value = eng::NumberOr(*it, "value", 0, where);
    t.UnlockRequirement.price = eng::NumberOr(*it, "price", 0, where);
  }
  // The type is tested first so that a missing or non-integer entry keeps the theme's default; the
  // fallback of 0 would otherwise replace it.
  if (auto it = j.find("GradientType"); it != j.end() && it->is_number_integer())
    t.GradientType = static_cast<GradientType>(eng::NumberOr(j, "GradientType", 0, "Theme " + name));
  if (auto it = j.find("Gradient"); it != j.end() && it->is_object()) {
    // Keys are added in the order of the data, without sorting by time. One without a usable
    // colour keeps the default colour of ColorKey but is still added, and a missing time counts as
    // 0.
    for (auto& k : it->value("colorKeys", nlohmann::json::array())) {
      ColorGradient::ColorKey key;
      if (k.contains("color")) r.Color(k["color"], key.color);
      key.time = eng::NumberOr(k, "time", 0.0f, "Theme " + name + " Gradient");
      t.Gradient.colorKeys.push_back(key);
    }
    // A missing alpha counts as 1, so a key that gives just a time is opaque.
    for (auto& k : it->value("alphaKeys", nlohmann::json::array()))
      t.Gradient.alphaKeys.push_back({eng::NumberOr(k, "alpha", 1.0f, "Theme " + name + " Gradient"),
                                      eng::NumberOr(k, "time", 0.0f, "Theme " + name + " Gradient")});
  }
  return t;
}

}  // namespace cascade
