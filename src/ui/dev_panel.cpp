/*
 * Moves tuning values between the panel's controls, the live game objects and stored preferences.
 * Opening brings stored theme colours and settings into the live objects, then fills the controls
 * from those objects. Closing runs the other way: the controls are applied, saved, and the edited
 * theme is handed to the selector. The settings travel as one list of texts whose order is shared
 * by the field table, the reader and the writer, so a change to one must be made in all three.
 * Forced cards and test boards go through GameManager's static spawn list, and two static members
 * remember the last forced card across scenes. The key tests at the end are separate components.
 */
#include "ui/dev_panel.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "app/level_manager.hpp"
#include "app/singleton.hpp"
#include "board/game_manager.hpp"
#include "board/main_save.hpp"
#include "board/save_game_system.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/ui.hpp"
#include "progression/level_system.hpp"
#include "services/number_display.hpp"
#include "services/player_prefs_manager.hpp"
#include "themes/theme_selector.hpp"
#include "popups/popup_manager.hpp"

namespace cascade {

// ---------------------------------------------------------------- stored settings

namespace devsettings {

namespace {
std::string Trimmed(const std::string& s) {
  auto b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  // Text made only of blanks has no first character to keep and gives an empty string. Otherwise
  // both ends count, hence the + 1: " 5 " has b = 1 and e = 1, so one character is taken.
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
}  // namespace

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    // "%" has to be escaped as well as ",": a typed "%2C" is stored as "%252C" and comes back as
    // typed instead of turning into a comma.
    for (char c : items[i]) out += c == '%' ? "%25" : c == ',' ? "%2C" : std::string(1, c);
  }
  return out;
}

std::vector<std::string> Split(const std::string& stored) {
  // Starting with one blank item means the result is never empty: n separators give n + 1 items,
  // and a trailing comma gives a blank last one.
  std::vector<std::string> items(1);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // One pass from left to right, and decoded characters are not looked at again: in "%252C" the
    // "%25" becomes "%" and the "2C" after it stays plain text. A cut-off escape at the end, such
    // as "%2", matches nothing and is kept as it is.
    if (stored[i] == ',') {
      items.emplace_back();
    } else if (stored.compare(i, 3, "%2C") == 0 || stored.compare(i, 3, "%2c") == 0) {
      items.back() += ',';
      // Two here and one from the loop's ++i step over the three characters of the escape.
      i += 2;
    } else if (stored.compare(i, 3, "%25") == 0) {
      items.back() += '%';
      i += 2;
    } else {
      items.back() += stored[i];
    }
  }
  return items;
}

// Both marks become a point before parsing, so "1,234" reads as 1.234, not as a thousand and more.
// Two marks in one text are refused.
std::optional<float> ParseDecimal(const std::string& text) {
  std::string t = Trimmed(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  std::replace(t.begin(), t.end(), ',', '.');
  float v = 0;
#ifdef __EMSCRIPTEN__
  // The web build's libc++ has no floating-point from_chars: the same fixed
  // form (digits, one point, a leading minus), read by strtof.
  std::size_t digits = 0, points = 0;
  // strtof also takes exponents, hex and words such as "inf", and stops quietly at the first
  // character it can't use, so the text is checked in full beforehand.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(t[i]))) ++digits;
    else if (t[i] == '.') ++points;
    else if (!(t[i] == '-' && i == 0)) return std::nullopt;
  }
  // A lone "-" or "." passes the loop but holds no number; strtof would turn it into 0.
  if (digits == 0 || points > 1) return std::nullopt;
  v = std::strtof(t.c_str(), nullptr);
#else
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  // The end pointer has to reach the end of the text, otherwise "12a" would pass as 12.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
#endif
  return v;
}

// from_chars takes no leading plus, so it is removed first. "1.5" is refused because parsing stops
// at the point, and a value too large for int is refused through ec.
std::optional<int> ParseInteger(const std::string& text) {
  std::string t = Trimmed(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  int v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

std::string FormatDecimal(float value) {
  char buf[32];
#ifdef __EMSCRIPTEN__
  // No floating-point to_chars there either: the shortest %g that reads back the same.
  int n = 0;
  for (int digits = 1; digits <= 9; ++digits) {
    n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  std::string s(buf, static_cast<std::size_t>(std::max(n, 0)));
#else
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string s = ec == std::errc() ? std::string(buf, end) : "0";
#endif
  // ParseDecimal accepts either mark, so a number shown as "0,5" is still read as 0.5 when the
  // panel closes.
  if (auto dot = s.find('.'); dot != std::string::npos) s.replace(dot, 1, NumberCulture::Current().decimalMark);
  return s;
}

}  // namespace devsettings

namespace {

// The types whose dealing the panel tunes, in the order of its fields and its saved items.
constexpr std::array<CardType, 3> kTunedTypes{CardType::Wild, CardType::Undo, CardType::Bomby};

// Null when there is no game manager or it has no level system; callers check before use.
LevelSystem* Levels() {
  GameManager* gm = GameManager::instance.get();
  return gm ? gm->lvlSys.get() : nullptr;
}

// These exact words are the stored form: ApplyItems compares with "True", so any other text counts
// as off.
const char* Flag(bool on) { return on ? "True" : "False"; }

std::string TextOf(const eng::InputField* f) { return f ? f->text : std::string(); }

void SetText(eng::InputField* f, const std::string& text) {
  if (f) f->text = text;
}

}  // namespace

// Forgets only the panel's own record of the forced card. The spawn list in GameManager is not
// touched and has to be cleared separately if the card itself must go.
void ResetDevPanelClassState() {
  DevPanel::forcedIn.reset();
  DevPanel::forcedDeal.clear();
}

// ---------------------------------------------------------------- showing and hiding

void DevPanel::DropForcedCardOnModeChange() {
  // A card forced in one mode must not turn up in a game of the other (a
  // challenge's fixed deck never deals it, so it would wait for the next
  // regular game).
  if (!forcedIn) return;
  // Comparing the lists tells the panel's own card from a spawn list set elsewhere: the four
  // values of a test board don't equal the single forced one, so that list is left alone.
  bool armed = GameManager::customSpawnCard && GameManager::customSpawnCount > 0 &&
               GameManager::customSpawnCards == forcedDeal;
  if (armed && *forcedIn != Global::GameMode) {
    eng::Log::Info("Dev panel: the forced card is dropped, the game mode changed");
    GameManager::SetCustomSpawnCards({}, std::nullopt);
    GameManager::customSpawnCard = false;
  }
  // The record survives only while the card is still waiting in its own mode. Once it is used,
  // replaced or dropped, it is forgotten, so a later mode change can't act on it.
  if (!armed || *forcedIn != Global::GameMode) ResetDevPanelClassState();
}

bool DevPanel::IsShown() const { return gameObject()->activeSelf(); }

// Closes the panel directly, not through Hide, so nothing is applied or saved from controls that
// Show has not filled yet.
void DevPanel::CheckDebugMode() {
  if (devBtn) devBtn->gameObject()->SetActive(debugMode);
  gameObject()->SetActive(false);
}

// Three fields per card type, in the order of kTunedTypes, so field k * 3 + j belongs to type k:
// undoCardLevel is 1 * 3 + 2 = 5. An unset reference gives a null entry, which TextOf and SetText
// accept.
std::array<eng::InputField*, 9> DevPanel::Fields() const {
  return {wildCardPercentage.get(), wildCardScore.get(), wildCardLevel.get(),
          undoCardPercentage.get(), undoCardScore.get(), undoCardLevel.get(),
          bombCardPercentage.get(), bombCardScore.get(), bombCardLevel.get()};
}

// The order matters: LoadSettings writes the stored values into the live objects, and
// ShowLevelValues then reads them back. The other way round the fields would show the old values,
// and Hide would apply those again.
void DevPanel::Show() {
  if (!debugMode) return;
  gameObject()->SetActive(true);
  LoadThemeSettings();
  LoadSettings();
  ShowLevelValues();
}

// The check for an open panel protects the live values: only Show fills the controls, and applying
// blank fields would set the numbers to 0. ForceNextCard also ends here, so forcing a card saves
// the settings too.
void DevPanel::Hide() {
  if (!IsShown()) return;
  ApplyFields();
  SaveSettings();
  SaveThemeSettings();
  if (ThemeSelector* themes = Global::Themes(); themes && currentTheme) themes->SetTheme(*currentTheme);
  gameObject()->SetActive(false);
}

// Fills the controls from the live objects, not from the stored text. Whatever is absent, be it a
// manager or a control, is skipped on its own and the rest is still shown.
void DevPanel::ShowLevelValues() {
  LevelSystem* lvl = Levels();
  if (lvl) {
    auto f = Fields();
    for (std::size_t k = 0; k < kTunedTypes.size(); ++k) {
      const PowerUpRules& r = lvl->Rules(kTunedTypes[k]);
      SetText(f[k * 3], devsettings::FormatDecimal(r.percentage));
      SetText(f[k * 3 + 1], std::to_string(r.spawnInPoints));
      SetText(f[k * 3 + 2], std::to_string(r.unlockLevel));
    }
  }
  auto* popups = Singleton<PopupManager>::instance();
  if (EnableLevelupPopup && popups) EnableLevelupPopup->SetIsOnWithoutNotify(popups->EnableLevelUpPopups);
  if (EnablePowerupPopup && GameManager::instance)
    EnablePowerupPopup->SetIsOnWithoutNotify(GameManager::instance->dealing.EnablePowerUpPopups);
  if (EnableAllThemes && Global::Themes()) EnableAllThemes->SetIsOnWithoutNotify(Global::Themes()->UnlockAllThemes);
}

// Items 0 to 8 into the level system, 9 to 11 into the flags; a missing item
// leaves its value alone.
void DevPanel::ApplyItems(const std::vector<std::string>& items) {
  auto at = [&](std::size_t i) -> const std::string* { return i < items.size() ? &items[i] : nullptr; };
  if (LevelSystem* lvl = Levels()) {
    for (std::size_t k = 0; k < kTunedTypes.size(); ++k) {
      PowerUpRules& r = lvl->Rules(kTunedTypes[k]);
      // An item that is present but unreadable becomes 0, unlike a missing one, which keeps the
      // value.
      if (auto* s = at(k * 3)) r.percentage = devsettings::ParseDecimal(*s).value_or(0);
      if (auto* s = at(k * 3 + 1)) r.spawnInPoints = devsettings::ParseInteger(*s).value_or(0);
      if (auto* s = at(k * 3 + 2)) r.unlockLevel = devsettings::ParseInteger(*s).value_or(0);
    }
  }
  if (auto* s = at(9); s && Singleton<PopupManager>::instance())
    Singleton<PopupManager>::instance()->EnableLevelUpPopups = *s == "True";
  if (auto* s = at(10); s && GameManager::instance) GameManager::instance->dealing.EnablePowerUpPopups = *s == "True";
  if (auto* s = at(11); s && Global::Themes()) Global::Themes()->UnlockAllThemes = *s == "True";
}

// Reads the controls, not the live values. The count stays at nine plus three even when controls
// are unset: a missing field gives a blank text and a missing toggle "False", so later items keep
// their places.
std::vector<std::string> DevPanel::Items() const {
  std::vector<std::string> items;
  for (auto* f : Fields()) items.push_back(TextOf(f));
  items.push_back(Flag(EnableLevelupPopup && EnableLevelupPopup->isOn));
  items.push_back(Flag(EnablePowerupPopup && EnablePowerupPopup->isOn));
  items.push_back(Flag(EnableAllThemes && EnableAllThemes->isOn));
  return items;
}

// Takes the same text route as stored settings, so typed and loaded values are parsed by the same
// rules.
void DevPanel::ApplyFields() { ApplyItems(Items()); }

void DevPanel::LoadSettings() {
  std::string stored = PlayerPrefsManager::GetDevSettings();
  // Has to return before Split, which gives one blank item for an empty text; ApplyItems would
  // then set the wild card's percentage to 0.
  if (stored.empty()) return;
  auto items = devsettings::Split(stored);
  if (static_cast<int>(items.size()) != devsettings::kItems)
    eng::Log::Warning(eng::Str("DevPanelSettings holds ", items.size(), " items, not ", devsettings::kItems,
                               "; the missing ones keep their values"));
  if (static_cast<int>(items.size()) > devsettings::kItems) items.resize(devsettings::kItems);
  ApplyItems(items);
}

// Stores the texts as typed, not the parsed numbers: "abc" is applied as 0, stored as "abc", and
// gives 0 again on the next load.
void DevPanel::SaveSettings() { PlayerPrefsManager::SetDevSettings(devsettings::Join(Items())); }

// ---------------------------------------------------------------- theme colours

void DevPanel::SetCardColorAt(int index, eng::Color color) {
  // An index of -1 means no card is selected, and the edit is ignored. The theme's colours and the
  // swatches can differ in number, so each list has its own bounds check.
  if (!currentTheme || index < 0) return;
  if (index < static_cast<int>(currentTheme->CardColors.size())) {
    // The edited theme keeps its own list: without UseCustomColors the next
    // merge would put the default theme's colours back over the edit.
    currentTheme->UseCustomColors = true;
    currentTheme->CardColors[index] = color;
  }
  if (index < static_cast<int>(cards.size()) && cards[index]) cards[index]->color = color;
}

void DevPanel::LoadThemeSettings() {
  ThemeSelector* themes = Global::Themes();
  if (!themes) return;
  // Called first because the next line dereferences the selector's currentTheme. The panel keeps a
  // plain pointer to it, owns nothing, and takes the address again each time it opens.
  themes->GetCurrentTheme();
  currentTheme = &*themes->currentTheme;
  std::vector<std::string> stored = PlayerPrefsManager::GetDevThemeSettings();
  if (!stored.empty()) {
    currentTheme->PrimaryColor = HexToColor(stored[0]);
    if (stored.size() > 1) currentTheme->SecondaryColor = HexToColor(stored[1]);
    // Items 0 and 1 are the primary and secondary colours, and card k is item k + 2. With 8 theme
    // colours and 6 swatches, room is 6 and items 2 to 7 are used.
    std::size_t room = std::min(currentTheme->CardColors.size(), cards.size());
    if (stored.size() > room + 2)
      eng::Log::Warning(eng::Str("DevThemeSettings holds ", stored.size() - 2, " card colours; only ", room,
                                 " are used"));
    for (std::size_t k = 2; k < stored.size() && k - 2 < room; ++k)
      SetCardColorAt(static_cast<int>(k - 2), HexToColor(stored[k]));
  }
  // The swatches show what the cards show, stored or not.
  for (std::size_t i = 0; i < cards.size() && i < currentTheme->CardColors.size(); ++i)
    if (cards[i]) cards[i]->color = currentTheme->CardColors[i];
}

// Writes the order LoadThemeSettings reads: primary, secondary, then the card colours. Does
// nothing before the first opening, when there is no theme to save.
void DevPanel::SaveThemeSettings() {
  if (!currentTheme) return;
  std::vector<std::string> list{ColorToHex(currentTheme->PrimaryColor), ColorToHex(currentTheme->SecondaryColor)};
  for (const eng::Color& c : currentTheme->CardColors) {
    list.push_back(ColorToHex(c));
    eng::Log::Info("Saving color " + list.back());
  }
  PlayerPrefsManager::SetDevThemeSettings(list);
}

void DevPanel::SetBGHexColor(const std::string& hex) { SetBGColor(HexToColor(hex)); }

void DevPanel::SetBGColor(eng::Color color) {
  if (!currentTheme) return;
  // Brightness is HSV's value: the largest channel.
  float value = std::max({color.r, color.g, color.b});
  currentTheme->PrimaryColor = color;
  // The secondary colour is picked to contrast with the background: {0.4, 0.2, 0.1} has value 0.4
  // and gets white, while pure blue has value 1 and gets black, as does exactly 0.5. The selector
  // receives both when Hide calls SetTheme.
  currentTheme->SecondaryColor = value < 0.5f ? eng::Color::White() : eng::Color{0, 0, 0, 1};
}

void DevPanel::SetBGColor(const eng::Image& swatch) { SetBGColor(swatch.color); }

void DevPanel::SelectCard(const eng::Image& card) {
  // Cleared first, so an image that is not one of the swatches leaves nothing selected and
  // SetCardColor then has no effect. Swatches are matched by address, not by colour.
  currentCard = -1;
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (cards[i].get() == &card) currentCard = static_cast<int>(i);
  auto* marker = cardSelection ? cardSelection->gameObject()->GetComponent<eng::RectTransform>() : nullptr;
  auto* at = card.gameObject()->GetComponent<eng::RectTransform>();
  if (marker && at) marker->anchoredPosition = at->anchoredPosition;
}

void DevPanel::SetCardColor(const std::string& hex) { SetCardColorAt(currentCard, HexToColor(hex)); }

void DevPanel::AddDebugLog() {
  eng::Log::Info("::::::::::::::::::::: CHECK LOGS ABOVE FOR ERRORS :::::::::::::::::::::");
}

// ---------------------------------------------------------------- test boards and forced cards

void DevPanel::ForceNextCard(CardType type) {
  // The upper bound is exclusive, so the value is 1 to 6. The value and the mode are recorded for
  // DropForcedCardOnModeChange, which needs both to recognise this card later.
  int value = eng::rng().Range(1, 7);
  forcedDeal = {value};
  forcedIn = Global::GameMode;
  GameManager::SetCustomSpawnCards({value}, std::vector<CardType>{type});
  Hide();
}

// The board is not placed directly: it is written as a complete save, and the game scene is then
// loaded to pick it up. The load therefore comes last, after the save and the spawn list are in
// place. Without a game manager nothing is changed.
void DevPanel::CustomGameLoad(int score, int highscore, const std::array<std::string, 4>& slotData,
                              const std::array<std::string, 4>& slotCardTypes, const std::array<std::string, 2>& spawn,
                              const std::string& spawnCardTypes, const std::vector<int>& customSpawnCards, int level) {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  // A challenge is never saved: the board would be written over the regular
  // game and then not shown. The test board is a regular game.
  if (Global::IsGameModeChallenge()) {
    eng::Log::Info("Dev panel: leaving the challenge for a regular game to load the test board");
    // Switched before the reset and the save, so both already run in regular mode.
    Global::GameMode = eGameMode::regular;
  }
  gm->ResetGame();
  MainSave s = MainSave::GetEmptySave();
  s.score = score;
  s.multiplier = 1;
  s.hCCounter = 0;
  s.discard = 0;
  s.UndoCount = 0;
  s.CurrentLevel = level;
  s.XPCount = 0;
  // Taken from the running game's own setting, so test boards follow it when the save version
  // changes.
  s.Version = gm->play.SaveFileVersion;
  for (int i = 0; i < 4; ++i) {
    s.slots[i] = slotData[i];
    s.SlotsCardTypes[i] = slotCardTypes[i];
  }
  s.spawn = {spawn[0], spawn[1]};
  s.SpawnCardTypes = spawnCardTypes;
  // The high score lives in the preferences, apart from the save, and this replaces the stored
  // one.
  eng::PlayerPrefs::SetInt("HighScore", highscore);
  SaveGameSystem::SaveGame(s, "MainSave");
  GameManager::SetCustomSpawnCards(customSpawnCards, std::nullopt);
  if (Global::Scenes()) Global::Scenes()->LoadGame();
}

namespace {
// Each value is preceded by a comma, the first included: {4, 4} gives ",4,4".
std::string Column(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += "," + std::to_string(v);
  return s;
}
// Counts commas rather than digits, so there is one "-1" per card: ",10,9" gives ",-1,-1". Each
// type list thus stays as long as its column.
std::string Normals(const std::string& column) {
  std::string s;
  for (char c : column) s += c == ',' ? ",-1" : "";
  return s;
}
std::array<std::string, 4> TypesOf(const std::array<std::string, 4>& cols) {
  return {Normals(cols[0]), Normals(cols[1]), Normals(cols[2]), Normals(cols[3])};
}
const std::string kSeven = Column({10, 9, 8, 7, 6, 5, 4});
}  // namespace

void DevPanel::LoadGame1() {
  std::array<std::string, 4> cols{kSeven, kSeven, kSeven, kSeven};
  CustomGameLoad(25560000, 32240000, cols, TypesOf(cols), {",4,4", ",4"}, ",-1,-1", {4, 4, 1, 3}, 20);
}

void DevPanel::LoadGame2() {
  std::string eight = Column({10, 9, 8, 7, 6, 5, 4, 3});
  std::array<std::string, 4> cols{eight, kSeven, kSeven, eight};
  CustomGameLoad(210560000, 253250000, cols, TypesOf(cols), {",3,4", ",4"}, ",-1,-1", {3, 4, 2, 1}, 20);
}

void DevPanel::LoadGame3() {
  std::array<std::string, 4> cols{Column({8, 7, 6, 5, 4, 3, 2, 1}), kSeven, Column({9, 8, 7, 6, 5, 4, 3, 2}),
                                  Column({7, 6, 5, 4, 3, 2, 1})};
  CustomGameLoad(456970000, 655250000, cols, TypesOf(cols), {",4,1", ",4"}, ",-1,-1", {2, 1, 5, 3}, 20);
}

// The same columns and spawn cards as LoadGame1, but at level 500 and with the scores of
// LoadGame3.
void DevPanel::LoadGame4() {
  std::array<std::string, 4> cols{kSeven, kSeven, kSeven, kSeven};
  CustomGameLoad(456970000, 655250000, cols, TypesOf(cols), {",4,4", ",4"}, ",-1,-1", {4, 4, 1, 3}, 500);
}

// ---------------------------------------------------------------- key tests

void RandomTest::Draw(int seed, std::array<int, 6>& counts, int& count, float y) {
  // Reseeding on each press repeats the same 20 values, so a second press doubles the counts. The
  // generator is the shared one that ForceNextCard also draws from, so its later results are
  // affected too.
  eng::rng().Seed(static_cast<std::uint64_t>(seed));
  for (int i = 0; i < 20; ++i) {
    int a = eng::rng().Range(0, 6);
    counts[a] += 1;
    // The running count goes on between presses, so markers continue to the right: from -25 the
    // first press covers x = -2.5 to -0.6 and the second starts at -0.5.
    eng::engine().Instantiate(Cube, {count * 0.1f, a * 0.1f + y, 0});
    ++count;
  }
}

namespace {
// Letters typed into a panel field are not key tests.
bool Typing() {
  eng::EventSystem* es = eng::EventSystem::current();
  return es && es->focusedInput();
}
}  // namespace

void RandomTest::Awake() { eng::engine().input().Reserve(eng::Key::P); }
// Gives back the key taken in Awake, so P does not stay reserved after this object is gone.
void RandomTest::OnDestroy() { eng::engine().input().Release(eng::Key::P); }

void RandomTest::Update() {
  if (Typing()) return;
  auto& in = eng::engine().input();
  if (in.GetKeyDown(eng::Key::P)) Draw(pi, PiCounts, piCount, 0);
  // The offset of 2 keeps the rows apart: the first lies at heights 0 to 0.5, this one at 2 to
  // 2.5.
  if (in.GetKeyDown(eng::Key::G)) Draw(goldenNumber, GoldenCounts, goldenCount, 2);
}

void ChineseTest::Update() {
  if (!Typing() && eng::engine().input().GetKeyDown(eng::Key::C))
    eng::Log::Info(std::to_string(Number) + " in Chinese is " + ChineseNumbers::GetString(Number));
}

}  // namespace cascade
