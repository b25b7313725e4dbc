/*
 * Turns scores into experience and levels, and picks the power-up card, if any, to deal next.
 * AddScore is the main path: it raises the level at the threshold, stores it, queues the popup,
 * refreshes the bar and then feeds the same points to the power-up pools. GetCardTypeToSpawn later
 * draws on those pools and empties the one it deals from. A regular game follows the level table,
 * while a challenge keeps its level, brings its own power-up rules in Start and shows progress by
 * score.
 */
#include "progression/level_system.hpp"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/board_rules.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/services/publisher.hpp"
#include "platform/store/player_prefs.hpp"
#include "progression/level_challenge.hpp"
#include "progression/level_panel.hpp"
#include "themes/theme_selector.hpp"
#include "popups/popup_manager.hpp"

namespace cascade {

// Pools and experience stop at the top of int rather than wrapping negative:
// SaturatingAdd, as the board's scores do.

bool LevelSystem::Regular() const { return Global::IsGameModeRegular(); }

void LevelSystem::Awake() { UndoSpawned = false; }

void LevelSystem::Start() {
  if (!challenge) challenge = LevelChallenge::current;
  if (Global::Themes())
    Global::Themes()->OnThemeSet.Subscribe([this](const Theme& t) { UpdateTheme(t); }, this);
  if (static_cast<int>(Levels.size()) < infiniteStartLevel)
    eng::Log::Error(eng::Str("Level system: the experience table has ", Levels.size(), " rows but needs ",
                             infiniteStartLevel, "; its last row stands in for the missing ones"));
  if (Regular()) {
    if (LevelPanel) LevelPanel->gameObject()->SetActive(true);
    if (challenge) challenge->ShowProgressBar(false);
  } else {
    if (LevelPanel) LevelPanel->gameObject()->SetActive(false);
    std::optional<ChallengePowerUps> c = challenge ? challenge->CurrentPowerUps() : std::nullopt;
    if (challenge) challenge->ShowProgressBar(true);
    if (!c) eng::Log::Warning("Level system: a challenge game without challenge settings deals no power-up cards");
    if (c && c->enablePowerups) {
      for (std::size_t i = 0; i < kPowerUpTypes; ++i) {
        if (!Dealt(i)) continue;
        const PowerUpRules& theirs = c->cards[i];
        if (theirs.enabled) {
          // The challenge's tuning overwrites this system's own rows. Unlock level 1 opens a type
          // from the start, as levels never go below 1 in SetCurrentLevel; 999 keeps it shut for
          // levels under that.
          PowerUps[i].spawnInPoints = theirs.spawnInPoints;
          PowerUps[i].percentage = theirs.percentage;
          PowerUps[i].unlockLevel = 1;
        } else {
          PowerUps[i].unlockLevel = 999;
        }
      }
    }
  }
  UpdateUI();
}

void LevelSystem::Update() { currentLevelTimer += eng::time().deltaTime; }

void LevelSystem::OnDestroy() {
  if (Global::Themes()) Global::Themes()->OnThemeSet.UnsubscribeOwner(this);
}

// Levels below infiniteStartLevel read their own row; later ones add incrementScore per level to
// the last of those rows. With the defaults 20 and 10000, level 22 needs row 20's amount plus
// 20000.
int LevelSystem::GetNextLevelXP() const {
  if (Levels.empty()) return 0;
  auto row = [&](int i) {
    // A table shorter than infiniteStartLevel answers with its last row.
    i = std::clamp(i, 0, static_cast<int>(Levels.size()) - 1);
    return ClampToInt(Levels[i].XP);
  };
  const int s = infiniteStartLevel;
  if (CurrentLevel < s) return row(CurrentLevel - 1);
  // 32-bit arithmetic as the table's authors reckoned it; wraps rather than overflowing.
  std::uint32_t n = static_cast<std::uint32_t>(row(s - 1)) +
                    static_cast<std::uint32_t>(CurrentLevel - s) * static_cast<std::uint32_t>(incrementScore);
  return static_cast<int>(n);
}

void LevelSystem::AddScore(double score) {
  const int gained = ClampToInt(score);
  XPCount = SaturatingAdd(XPCount, gained);
  const int needed = GetNextLevelXP();
  const int threshold = TestMode ? needed / 200 : needed;
  // In a challenge the experience still adds up, but the level stays.
  if (XPCount >= threshold && Regular()) {
    // Sent before the increment, so it names the level just finished.
    eng::PublisherSdk::Get().CustomEvent("Level Completed", nlohmann::json{{"Level", CurrentLevel}}.dump());
    CurrentLevel += 1;
    XPCount = 0;  // the surplus is dropped: one call raises at most one level
    // Comes before the popup, which reads CurrentLevel, and after the reset of XPCount, as it
    // redraws the bar.
    SetCurrentLevel(CurrentLevel);
    ShowLevelUpPanel(PresentedAt(CurrentLevel));
    if (Global::Themes()) Global::Themes()->CheckNewThemeUnlocked();
    onLevelUp.Invoke();
    if (auto* gm = GameManager::instance.get()) gm->UpdateGameLogoColor();
  }
  UpdateUI();
  // Runs after any level-up, so a type unlocked by this very score already collects its points.
  AddPointsTowardsPowerUps(gained);
}

// The first row with a matching unlock level decides; if that type is disabled the answer is
// Normal, without looking at later rows.
CardType LevelSystem::PresentedAt(int level) const {
  for (std::size_t i = 0; i < kPowerUpTypes; ++i)
    if (kCardTypes[i].unlockLevel > 0 && level == PowerUps[i].unlockLevel)
      return PowerUps[i].enabled ? kCardTypes[i].type : CardType::Normal;
  return CardType::Normal;
}

void LevelSystem::SetCurrentLevel(int level) {
  // A level below 1 (a damaged save) would have no colour and no table row.
  CurrentLevel = std::max(1, level);
  eng::PlayerPrefs::SetInt("Level", CurrentLevel);
  // Level n has colour index n - 1, so index n is the next level's colour.
  eng::Color c = GetLevelColor(CurrentLevel - 1);
  eng::PlayerPrefs::SetString("LevelColor", nlohmann::json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}.dump());
  UpdateUI();
  if (LevelPanel) LevelPanel->SetCurrentLevel(CurrentLevel, c, GetLevelColor(CurrentLevel));
  if (challenge) challenge->UpdateColors(c);
}

// Sets only a target and a flag for the level bar, which LevelPanel::Update then eases: 250 of
// 1000 gives 0.25. No experience gives an empty bar, and a need of 0 with some experience a full
// one.
void LevelSystem::UpdateUI() {
  const int needed = GetNextLevelXP();
  float p = 0;
  if (XPCount > 0) p = needed > 0 ? static_cast<float>(XPCount) / static_cast<float>(needed) : 1.0f;
  if (Regular()) {
    if (LevelPanel) {
      LevelPanel->target = p;
      LevelPanel->updating = true;
    }
  } else if (challenge) {
    // The goal is a score, so the bar follows the score rather than the experience.
    GameManager* gm = GameManager::instance.get();
    challenge->SetProgress(challenge->GetProgress(gm ? gm->GetScore() : 0));
  }
}

eng::Color LevelSystem::GetLevelColor(int level) const {
  if (LevelColors.empty()) return eng::Color::White();
  const int n = static_cast<int>(LevelColors.size());
  // Wraps in both directions, since % keeps the sign: with 5 colours, 7 gives 2 and -1 gives 4.
  return LevelColors[((level % n) + n) % n];
}

void LevelSystem::UpdateTheme(const Theme& theme) {
  if (theme.CardColors.size() < LevelColors.size())
    eng::Log::Warning(eng::Str("Level system: theme ", theme.ThemeName, " has ", theme.CardColors.size(),
                               " card colours for ", LevelColors.size(), " levels; the others keep theirs"));
  for (std::size_t i = 0; i < LevelColors.size() && i < theme.CardColors.size(); ++i)
    LevelColors[i] = theme.CardColors[i];
  if (LevelPanel)
    LevelPanel->SetCurrentLevel(CurrentLevel, GetLevelColor(CurrentLevel - 1), GetLevelColor(CurrentLevel),
                                theme.LevelSliderBG, theme.LevelSliderUI);
}

// The timer holds the seconds since the last level-up. At the default 120, a level that took 150 s
// asks for an advert and one of 90 s does not.
void LevelSystem::ShowLevelUpPanel(CardType type) {
  bool showAdAfter = levelUpAdTimer <= currentLevelTimer;
  currentLevelTimer = 0;
  if (auto* popups = Singleton<PopupManager>::instance()) popups->ShowLevelUpPanel(type, showAdAfter);
}

bool LevelSystem::Dealt(std::size_t i) {
  if (kCardTypes[i].dealt) return true;
  auto* currency = CurrencyRoutes::registered.get();
  return kCardTypes[i].dealtForDiamonds && currency && currency->Economy();
}

// Only open types collect, so points earned below a type's unlock level don't count towards it.
void LevelSystem::AddPointsTowardsPowerUps(int points) {
  for (std::size_t i = 0; i < kPowerUpTypes; ++i) {
    PowerUpRules& r = PowerUps[i];
    if (Dealt(i) && r.enabled && CurrentLevel >= r.unlockLevel) r.points = SaturatingAdd(r.points, points);
  }
}

// Deals at most one power-up per call, from the first type that passes every test. The pool needed
// grows with the board's multiplier: spawnInPoints 500 at multiplier 4 takes 2000 points, reckoned
// in 64 bits so the product can't overflow int.
CardType LevelSystem::GetCardTypeToSpawn() {
  GameManager* gm = GameManager::instance.get();
  const std::int64_t m = gm ? gm->GetMultiplier() : 1;
  const bool regular = Regular();
  std::optional<ChallengePowerUps> c;
  if (!regular && challenge) c = challenge->CurrentPowerUps();
  // In kCardTypes's order: an Undo first, then a Wild, then a Bomby.
  for (std::size_t i = 0; i < kPowerUpTypes; ++i) {
    const CardType type = kCardTypes[i].type;
    PowerUpRules& r = PowerUps[i];
    if (!Dealt(i) || !(regular || (c && c->cards[i].enabled)) || !r.enabled || CurrentLevel < r.unlockLevel ||
        r.points < static_cast<std::int64_t>(r.spawnInPoints) * m)
      continue;
    // One Undo out at a time, and none while the undo charges are full.
    if (type == CardType::Undo && (!gm || UndoSpawned || gm->GetAvailableUndo() >= gm->play.MaxUndo)) continue;
    // A failed roll leaves the pool as it is, so the type can try again on the next call, and the
    // next type gets its turn now.
    if (eng::rng().Value() > r.percentage / 100.0f) continue;
    if (type == CardType::Undo) UndoSpawned = true;
    // Points beyond the needed amount are dropped with the rest.
    r.points = 0;
    return type;
  }
  return CardType::Normal;
}

PowerUpPoints LevelSystem::GetPowerupPoints() const {
  PowerUpPoints out{};
  for (std::size_t i = 0; i < kPowerUpTypes; ++i) out[i] = PowerUps[i].points;
  return out;
}

// Replaces the pools by row position, so the array must be in kCardTypes's order, as
// GetPowerupPoints returns it.
void LevelSystem::SetPowerupPoints(const PowerUpPoints& points) {
  for (std::size_t i = 0; i < kPowerUpTypes; ++i) PowerUps[i].points = points[i];
}

}  // namespace cascade
