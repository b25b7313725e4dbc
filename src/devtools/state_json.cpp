#include "devtools/state_json.hpp"

#include "app/global.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "board/save_game_system.hpp"
#include "challenges/challenge_manager.hpp"
#include "challenges/challenge_panels.hpp"
#include "feedback/sound_system.hpp"
#include "feedback/vibration_manager.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/engine.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/render/renderers.hpp"
#include "platform/ui/graphic.hpp"
#include "progression/discard_button.hpp"
#include "progression/level_panel.hpp"
#include "progression/level_system.hpp"
#include "themes/aspect_ratio.hpp"
#include "themes/theme_panels.hpp"
#include "themes/theme_selector.hpp"
#include "ui/gui_man.hpp"
#include "ui/popup_manager.hpp"
#include "ui/power_up_panel.hpp"
#include "ui/tutorial_panel.hpp"

namespace cascade {

namespace {

const char* PopupTypeName(PopupType t) {
  switch (t) {
    case PopupType::LevelUp: return "LevelUp";
    case PopupType::Visual2048: return "Visual2048";
    case PopupType::PowerUP: return "PowerUP";
    case PopupType::ThemeUnlock: return "ThemeUnlock";
    case PopupType::InteractiveTutorial: return "InteractiveTutorial";
    case PopupType::ChallengeResult: return "ChallengeResult";
  }
  return "?";
}

nlohmann::json Describe(const Challenge& c) {
  return {{"UID", c.UID},
          {"challengeName", c.challengeName},
          {"challengeType", c.challengeType == Challenge::ChallengeType::time ? "time" : "score"},
          {"challengeRequirement", c.challengeRequirement},
          {"timer", c.timer},
          {"pauseTimer", c.pauseTimer},
          {"cardsSpawned", c.cardsSpawned},
          {"CardsRemaining", c.CardsRemaining()},
          {"TurnsRemaining", c.TurnsRemaining()},
          {"maxSpawnCount", c.maxSpawnCount}};
}

}  // namespace

const char* TypeName(CardType t) {
  switch (t) {
    case CardType::Normal: return "Normal";
    case CardType::Undo: return "Undo";
    case CardType::Wild: return "Wild";
    case CardType::Rocky: return "Rocky";
    case CardType::Bomby: return "Bomby";
    case CardType::Diamond: return "Diamond";
  }
  return "Normal";
}

nlohmann::json Describe(const CardFace& c) {
  return {{"value", c.value}, {"face", FaceValue(c.value)}, {"type", TypeName(c.type)}};
}

nlohmann::json Describe(const BoardState& board) {
  nlohmann::json j;
  auto cards = [](const std::vector<CardFace>& faces) {
    nlohmann::json a = nlohmann::json::array();
    for (const CardFace& f : faces) a.push_back(Describe(f));
    return a;
  };
  j["columns"] = nlohmann::json::array();
  for (const auto& c : board.columns) j["columns"].push_back({{"cards", cards(c)}});
  j["decks"] = nlohmann::json::array();
  for (const auto& d : board.decks) j["decks"].push_back({{"cards", cards(d)}});
  return j;
}

nlohmann::json Describe(const GameManager& gm) {
  nlohmann::json j = Describe(gm.Board());
  for (int c = 0; c < GameManager::kColumns; ++c) {
    j["columns"][c]["ColumnSize"] = gm.ColumnSize[c];
    j["columns"][c]["lockCards"] = gm.lockCards[c];
  }
  j["AnimationInProgress"] = gm.AnimationInProgress;
  j["endGame"] = gm.endGame;
  j["IsDeadEnd"] = gm.IsDeadEnd;
  j["highestValue"] = GameManager::highestValue;
  j["score"] = gm.GetScore();
  j["highScore"] = gm.highScore;
  j["totalScore"] = gm.totalScore;
  j["multiplier"] = gm.GetMultiplier();
  j["undoAvailable"] = gm.undoAvailable;
  j["discard"] = gm.discardB ? gm.discardB->GetCount() : 0;
  j["undoSnapshots"] = (gm.firstUndoMove ? 1 : 0) + (gm.secondUndoMove ? 1 : 0);
  if (gm.CardsCount && gm.CardsCount->gameObject()->activeInHierarchy()) j["cardsCount"] = gm.CardsCount->text;
  // How the play deck draws its cards: the front one to take, the others waiting.
  if (!gm.deckCardSlot.empty() && gm.deckCardSlot[0] && !j["decks"].empty()) {
    const Deck& deck = *gm.deckCardSlot[0];
    nlohmann::json look = nlohmann::json::array();
    for (const auto& c : deck.cards)
      if (c)
        look.push_back({{"face", c->TrueValue()},
                        {"waiting", c->Waiting()},
                        {"scale", c->transform().localScale.x},
                        {"alpha", c->FaceAlpha()},
                        {"nudging", c->Nudging()}});
    j["decks"][0]["look"] = look;
    j["decks"][0]["caption"] = deck.caption ? deck.caption->text : "";
  }
  return j;
}

nlohmann::json Describe(const LevelSystem& lvl) {
  return {{"experience", lvl.XPCount},
          {"level", lvl.CurrentLevel},
          {"nextLevelXP", lvl.GetNextLevelXP()},
          {"pools",
           {{"undo", lvl.undoPoints},
            {"wild", lvl.wildPoints},
            {"rocky", lvl.rockyPoints},
            {"bomby", lvl.bombyPoints},
            {"diamond", lvl.diamondPoints}}},
          {"UndoSpawned", lvl.UndoSpawned}};
}

nlohmann::json Describe(const PopupManager& pm) {
  nlohmann::json pending = nlohmann::json::array();
  for (auto& p : pm.PendingPopups)
    if (p) pending.push_back(PopupTypeName(p->Type));
  nlohmann::json j = {{"pending", pending},
                      {"celebrations", pm.PendingVisualization.size()},
                      {"themes", pm.PendingThemes.size()},
                      {"paused", pm.IsPaused},
                      {"canPause", pm.CanPause()},
                      {"onScreen", nullptr}};
  if (Popup* shown = pm.OnScreen()) {
    nlohmann::json s = {{"name", shown->gameObject()->name}, {"type", PopupTypeName(shown->Type)}};
    if (auto* lu = dynamic_cast<LevelUpPanel*>(shown)) {
      s["card"] = lu->PowerUpText ? lu->PowerUpText->text : "";
      s["body"] = lu->localize ? lu->localize->term() : "";
      s["iconShown"] = lu->PowerUpIcon && lu->PowerUpIcon->color.a > 0;
    } else if (auto* pu = dynamic_cast<PowerUpPanel*>(shown)) {
      s["card"] = TypeName(pu->currentType);
      s["art"] = {{"body", pu->CardBody ? pu->CardBody->sprite : ""},
                  {"icon", pu->PowerUpImage && pu->PowerUpImage->enabled() ? pu->PowerUpImage->sprite : ""},
                  {"number", pu->CardNumber ? pu->CardNumber->text : ""}};
    } else if (auto* unlock = dynamic_cast<ThemeUnlockPanel*>(shown)) {
      s["theme"] = unlock->currentTheme ? unlock->currentTheme->UID : "";
      s["themeName"] = unlock->Name ? unlock->Name->text : "";
    } else if (auto* tutorial = dynamic_cast<InteractiveTutorialPanel*>(shown)) {
      const TutorialInfo* info = TutorialFor(tutorial->current());
      s["tutorial"] = info ? info->name : "";
      s["term"] = tutorial->LocalizeText ? tutorial->LocalizeText->term() : "";
      s["hand"] = tutorial->HandImage && tutorial->HandImage->gameObject()->activeInHierarchy();
    } else if (auto* result = dynamic_cast<ChallengesPopupPanel*>(shown)) {
      s["challengeCompleted"] = result->challengeCompleted;
      s["challenge"] = result->challenge ? result->challenge->UID : "";
    }
    j["onScreen"] = s;
  }
  return j;
}

nlohmann::json Describe(const ThemeSelector& themes) {
  const Theme& t = const_cast<ThemeSelector&>(themes).GetCurrentTheme();
  return {{"theme", {{"UID", t.UID}, {"ThemeName", t.ThemeName}}}, {"unlockedThemes", themes.unlockedThemes}};
}

nlohmann::json Describe(const ChallengeManager& m) {
  nlohmann::json j = {{"completed", m.completedChallenges}, {"count", m.challenges.size()}, {"current", nullptr}};
  if (m.currentChallenge) j["current"] = Describe(*m.currentChallenge);
  return j;
}

namespace {
nlohmann::json Notes(const FeedbackJournal& journal, const char* nameKey) {
  nlohmann::json a = nlohmann::json::array();
  for (const FeedbackNote& n : journal.notes()) a.push_back({{"event", n.event}, {nameKey, n.name}});
  return a;
}
}  // namespace

nlohmann::json Describe(const SoundSystem& sound) {
  bool music = sound.bgmSource && sound.bgmSource->isPlaying();
  return {{"playSFX", sound.playSFX}, {"playBGM", sound.playBGM}, {"music", music},
          {"played", Notes(sound.journal, "clip")}};
}

nlohmann::json Describe(const VibrationManager& vibration) {
  static const char* names[] = {"high", "low", "off"};
  return {{"vibrationSetting", names[static_cast<int>(vibration.vibrationSetting)]},
          {"pulsed", Notes(vibration.journal, "kind")}};
}

nlohmann::json DescribeGame(const eng::Engine& engine) {
  nlohmann::json j;
  j["scene"] = engine.activeSceneName();
  j["time"] = engine.time().time;
  j["gameMode"] = Global::IsGameModeChallenge() ? "challenge" : "regular";
  if (GameManager* gm = GameManager::instance.get()) {
    j.update(Describe(*gm));
    if (LevelSystem* lvl = gm->lvlSys.get()) j.update(Describe(*lvl));
    if (auto* popups = engine.FindObjectOfType<PopupManager>(true)) j["popups"] = Describe(*popups);
  }
  nlohmann::json files;
  for (const char* name : {"MainSave", "FirstUndo", "SecondUndo"}) files[name] = SaveGameSystem::DoesSaveGameExist(name);
  j["saveFiles"] = files;
  if (ThemeSelector* themes = Global::Themes()) j.update(Describe(*themes));
  if (ChallengeManager* challenges = Global::Challenges()) j["challenges"] = Describe(*challenges);
  if (GUIMan* hud = Global::Hud(); hud && hud->ThemesPanel) {
    const ThemesPanel& list = *hud->ThemesPanel;
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : list.ThemeItems)
      if (item && item->theme)
        items.push_back({{"UID", item->theme->UID},
                         {"name", item->Name ? item->Name->text : ""},
                         {"locked", item->LockIcon && item->LockIcon->gameObject()->activeSelf()}});
    j["themeList"] = {{"open", hud->ThemesContainer && hud->ThemesContainer->activeInHierarchy()},
                      {"items", items},
                      {"scrollHint", list.ScrollHint && list.ScrollHint->activeInHierarchy()}};
  }
  if (SoundSystem* sound = Global::Sounds()) j["sound"] = Describe(*sound);
  if (VibrationManager* vibration = Global::Vibrations()) j["vibration"] = Describe(*vibration);
  eng::Vec2 screen = engine.screenSize;
  j["screen"] = {screen.x, screen.y};
  j["aspect"] = AspectRatioX::Name(AspectRatioX::GetAspectRatio(screen.x / screen.y));
  return j;
}

}  // namespace cascade
