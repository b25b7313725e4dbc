/*
 * Turns the running game into one JSON object for tools and checks to read. DescribeGame finds the
 * live managers and hands them to the Describe overloads; it merges the board, level and theme
 * results into the top level and nests the others under keys of their own. The board's cards come
 * first, as plain data, and details from the live objects are then added to the same entries. The
 * overload for a frame stands apart: DescribeGame does not call it, and it tells what was drawn
 * rather than what the model holds. The key names are a contract with the screen checks, which
 * look them up by text.
 */
#include "devtools/state_json.hpp"

#include <algorithm>
#include <cmath>

#include "app/global.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "board/undo_button.hpp"
#include "board/save_game_system.hpp"
#include "challenges/challenge_manager.hpp"
#include "challenges/challenge_panels.hpp"
#include "feedback/sound_system.hpp"
#include "feedback/vibration_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/engine.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/renderers.hpp"
#include "platform/services/publisher.hpp"
#include "platform/services/publisher_settings.hpp"
#include "platform/services/remote_settings.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/ui.hpp"
#include "progression/card_multiplier_alt.hpp"
#include "progression/card_refresh.hpp"
#include "progression/currency_manager.hpp"
#include "progression/diamond.hpp"
#include "progression/discard_button.hpp"
#include "progression/explosion.hpp"
#include "progression/level_panel.hpp"
#include "progression/level_system.hpp"
#include "progression/multiplier.hpp"
#include "progression/particle_attractor.hpp"
#include "scenes/advert_ui.hpp"
#include "services/number_display.hpp"
#include "services/remote_setting_modifier.hpp"
#include "themes/aspect_ratio.hpp"
#include "themes/theme_panels.hpp"
#include "themes/theme_selector.hpp"
#include "ui/dev_panel.hpp"
#include "ui/gui_man.hpp"
#include "popups/popup_manager.hpp"
#include "ui/power_up_panel.hpp"
#include "ui/tutorial_panel.hpp"

namespace cascade {

namespace {

// The switch has no default, so a compiler can warn when a new popup type has no name here. A
// value that matches no case falls through to "?".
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

// A type other than time is written as "score". CheckChallenge compares challengeType with "time"
// and reads timer and CardsRemaining, so these spellings must stay in step with it.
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

// The refresh button as the player sees it: hidden or not, stock, symbol, colour.
nlohmann::json Describe(const CardRefresh& r) {
  auto shown = [](const auto& part) { return part && part->gameObject()->activeInHierarchy(); };
  // The advert icon wins when both icons are active. With neither active the value is JSON null,
  // not an empty string.
  nlohmann::json icon = shown(r.cardVideoIcon) ? "Advert" : shown(r.cardRefreshIcon) ? "Refresh" : nlohmann::json();
  return {{"hidden", !r.gameObject()->activeInHierarchy()},
          {"refreshAvailable", r.refreshAvailable},
          {"canWatchAdVideo", r.canWatchAdVideo},
          {"icon", icon},
          {"count", shown(r.cardRefreshCount) ? nlohmann::json(r.cardRefreshCount->text) : nlohmann::json()},
          {"background", r.background ? ColorToHex(r.background->color) : ""}};
}

}  // namespace

nlohmann::json Describe(const CardFace& c) {
  return {{"value", c.value}, {"face", FaceValue(c.value)}, {"type", CardTypeName(c.type)}};
}

// Wraps the cards of a column or deck in an object instead of giving a bare array. That leaves
// room for the GameManager overload to put ColumnSize, lockCards, screen and look beside them.
nlohmann::json Describe(const BoardState& board) {
  nlohmann::json j;
  auto cards = [](const std::vector<CardFace>& faces) {
    // Starting from json::array() makes an empty column print as [] where a default json would
    // print as null.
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

// Begins with the plain board and adds to its entries by index, so the board's columns and decks
// must be in the same order as the manager's. A column the board did not give would still get an
// entry here, but one without cards.
nlohmann::json Describe(const GameManager& gm) {
  nlohmann::json j = Describe(gm.Board());
  // Where a card shows: screen pixels from the bottom left, for checks that
  // read pictures or touch the screen themselves.
  auto screen = [](nlohmann::json& at, const Card* card) {
    // Without a main camera or a card the entry gets no screen key, so a reader has to test for
    // it.
    if (eng::Camera* cam = eng::Camera::main(); cam && card) {
      eng::Vec3 s = cam->WorldToScreenPoint(card->transform().position());
      at["screen"] = {s.x, s.y};
    }
  };
  for (int c = 0; c < GameManager::kColumns; ++c) {
    // This is the game's own count, told beside the cards themselves so that the two can be
    // compared. A ColumnSize of 3 beside two cards is what CheckColumns reports once the board is
    // at rest.
    j["columns"][c]["ColumnSize"] = gm.GetColumnSize()[c];
    j["columns"][c]["lockCards"] = gm.GetLockCards()[c];
    // The column's last card, its base when empty.
    screen(j["columns"][c], gm.slots[c] ? gm.slots[c].get() : gm.GetDefaultSlot(c));
  }
  // Each deck's front card.
  for (std::size_t d = 0; d < gm.GetDecks().size() && d < j["decks"].size(); ++d)
    if (const Deck* deck = gm.GetDecks()[d].get(); deck && !deck->cards.empty())
      screen(j["decks"][d], deck->cards.front().get());
  // The card a finger holds, where it is carried.
  j["held"] = nullptr;
  // A drag target alone is not enough: held stays null unless a drag is also under way.
  if (const Card* held = gm.drag.targetScript.get(); held && gm.drag.isDragging) {
    j["held"] = {{"face", held->TrueValue()}, {"carried", held->isDragged}};
    screen(j["held"], held);
  }
  j["AnimationInProgress"] = gm.IsAnimationInProgress();
  j["endGame"] = gm.endGame;
  // CheckDeadEnd sets this flag against noMove. With the board at rest, the game not ended and
  // nothing open over it, noMove true and IsDeadEnd false is a finding.
  j["IsDeadEnd"] = gm.IsDeadEnd;
  // The checks on columns, cards, focus and dead ends do nothing unless this is true.
  j["atRest"] = gm.AtRest();
  // The rules' own verdict on the board, beside the flag the game set from it.
  j["noMove"] = gm.Board().DeadEnd(gm.MaxColumnSize);
  j["highestValue"] = GameManager::highestValue;
  j["score"] = gm.GetScore();
  // Given as stored, even when the running score has passed it. The checks take the larger of the
  // two: a score of 500 and a highScore of 300 make a best of 500.
  j["highScore"] = gm.highScore;
  j["totalScore"] = gm.totalScore;
  j["multiplier"] = gm.GetMultiplier();
  j["undoAvailable"] = gm.undoAvailable;
  // True tells CheckUndo to expect no count on the button. With no button this is false, and the
  // check then expects the number.
  j["undoRefill"] = gm.UndoButton && gm.UndoButton->Refilling();
  j["discard"] = gm.GetDiscardPile() ? gm.GetDiscardPile()->GetCount() : 0;
  // The cast gives null both for a missing pile and for a pile of another class, so one test
  // covers both. The discardPile key is then left out, and CheckDiscard skips its work.
  if (auto* pile = dynamic_cast<const DiscardButton*>(gm.GetDiscardPile())) {
    nlohmann::json slots = nlohmann::json::array();
    for (int i = 0; i < pile->limit; ++i) {
      // The limit and the icon list are separate sizes, so the index is tested first. With a limit
      // of 5 and three icons, slots 3 and 4 report an empty icon instead of reading past the list.
      const auto* icon = i < static_cast<int>(pile->sRIcons.size()) ? pile->sRIcons[i].get() : nullptr;
      // CheckDiscard works out "free", "used" or "refill" from the drawn sprites and compares it
      // with this state as text, so SlotState has to use the same words.
      slots.push_back({{"state", pile->SlotState(i)}, {"icon", icon ? icon->sprite : ""}});
    }
    j["discardPile"] = {{"slots", slots},
                        {"full", pile->IsDeplete()},
                        {"icon", pile->pileIcon ? pile->pileIcon->sprite : ""}};
  }
  j["undoSnapshots"] = gm.undoMoves.Count();
  // The key is left out while the counter is hidden, so its presence tells that the counter is
  // active.
  if (gm.CardsCount && gm.CardsCount->gameObject()->activeInHierarchy()) j["cardsCount"] = gm.CardsCount->text;
  if (eng::GameObject* button = gm.m_cardRefresh.get())
    if (auto* refresh = button->GetComponent<CardRefresh>()) j["refresh"] = Describe(*refresh);
  // How the play deck draws its cards: the front one to take, the others waiting.
  if (!gm.GetDecks().empty() && gm.GetDecks()[0] && !j["decks"].empty()) {
    // Deck 0 alone gets look and caption. The test above also asks for an entry in j, because
    // writing to index 0 of an empty array would add one.
    const Deck& deck = *gm.GetDecks()[0];
    // Built from the live card objects, while cards came from the board data. Null cards are
    // skipped, so an index in look need not match the same index in cards.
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

namespace {
// Each type's pool under its name in lower case.
nlohmann::json Pools(const LevelSystem& lvl) {
  // Pairs kCardTypes with PowerUps by index, so the first kPowerUpTypes entries of both must keep
  // one order. A type named "Bomb" would put its points under "bomb".
  nlohmann::json out = nlohmann::json::object();
  for (std::size_t i = 0; i < kPowerUpTypes; ++i) {
    std::string name = kCardTypes[i].name;
    // tolower is undefined for a negative value other than EOF, which a plain char can hold, hence
    // the step through unsigned char.
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    out[name] = lvl.PowerUps[i].points;
  }
  return out;
}
}  // namespace

nlohmann::json Describe(const LevelSystem& lvl) {
  return {{"experience", lvl.XPCount},
          {"level", lvl.CurrentLevel},
          {"nextLevelXP", lvl.GetNextLevelXP()},
          {"pools", Pools(lvl)},
          {"UndoSpawned", lvl.UndoSpawned}};
}

nlohmann::json Describe(const PopupManager& pm) {
  // Keeps the order of the queue and leaves out null entries, so this list can be shorter than
  // PendingPopups.
  nlohmann::json pending = nlohmann::json::array();
  for (auto& p : pm.PendingPopups)
    if (p) pending.push_back(PopupTypeName(p->Type));
  nlohmann::json j = {{"pending", pending},
                      {"celebrations", pm.PendingVisualization.size()},
                      {"themes", pm.PendingThemes.size()},
                      {"paused", pm.IsPaused},
                      {"canPause", pm.CanPause()},
                      {"onScreen", nullptr}};
  // With no popup up, onScreen keeps its null, which OpenOver reads as nothing open. Otherwise it
  // becomes an object with at least a name and a type.
  if (Popup* shown = pm.OnScreen()) {
    nlohmann::json s = {{"name", shown->gameObject()->name}, {"type", PopupTypeName(shown->Type)}};
    // The classes are tried in turn and the first match adds its keys. If one of them came to
    // derive from another, the derived class would have to be tested first. A popup of none of
    // these classes keeps just its name and type.
    if (auto* lu = dynamic_cast<LevelUpPanel*>(shown)) {
      s["card"] = lu->PowerUpText ? lu->PowerUpText->text : "";
      s["body"] = lu->localize ? lu->localize->term() : "";
      // Judged by alpha, so an icon that is present but fully transparent counts as not shown.
      s["iconShown"] = lu->PowerUpIcon && lu->PowerUpIcon->color.a > 0;
    } else if (auto* pu = dynamic_cast<PowerUpPanel*>(shown)) {
      // Here card is the name of the card type, while the level-up branch puts its label's text
      // under the same key. Readers should look at type before they compare it.
      s["card"] = CardTypeName(pu->currentType);
      s["art"] = {{"body", pu->CardBody ? pu->CardBody->sprite : ""},
                  {"icon", pu->PowerUpImage && pu->PowerUpImage->enabled() ? pu->PowerUpImage->sprite : ""},
                  {"number", pu->CardNumber ? pu->CardNumber->text : ""}};
    } else if (auto* unlock = dynamic_cast<ThemeUnlockPanel*>(shown)) {
      s["theme"] = unlock->currentTheme ? unlock->currentTheme->UID : "";
      s["themeName"] = unlock->Name ? unlock->Name->text : "";
    } else if (auto* tutorial = dynamic_cast<InteractiveTutorialPanel*>(shown)) {
      // The lookup can give null for the current tutorial; the name is then empty and the other
      // keys are still written.
      const TutorialInfo* info = TutorialFor(tutorial->current());
      s["tutorial"] = info ? info->name : "";
      s["term"] = tutorial->LocalizeText ? tutorial->LocalizeText->term() : "";
      s["hand"] = tutorial->HandImage && tutorial->HandImage->gameObject()->activeInHierarchy();
    } else if (auto* result = dynamic_cast<ChallengesPopupPanel*>(shown)) {
      s["challengeCompleted"] = result->challengeCompleted;
      s["challenge"] = result->challenge ? result->challenge->UID : "";
    }
    // Stored after the branches have run, since j takes a copy: a key added to s below this point
    // would not reach the result.
    j["onScreen"] = s;
  }
  return j;
}

nlohmann::json Describe(const ThemeSelector& themes) {
  // The parameter is const, so the cast is needed to call GetCurrentTheme as on a non-const
  // selector. DescribeGame gets its selector through a non-const pointer.
  const Theme& t = const_cast<ThemeSelector&>(themes).GetCurrentTheme();
  return {{"theme", {{"UID", t.UID}, {"ThemeName", t.ThemeName}}}, {"unlockedThemes", themes.unlockedThemes}};
}

nlohmann::json Describe(const ChallengeManager& m) {
  // The current key is present even with no challenge running. CheckChallenge indexes it straight
  // away and then tests for null, so it must not be dropped.
  nlohmann::json j = {{"completed", m.completedChallenges}, {"count", m.challenges.size()}, {"current", nullptr}};
  if (m.currentChallenge) j["current"] = Describe(*m.currentChallenge);
  return j;
}

namespace {

// The balance as stored, and what the live scene's counters and diamonds show.
nlohmann::json DescribeCurrency(const eng::Engine& engine) {
  // The balance and the diamonds in flight do not need a manager object, so they are filled in
  // before the lookup. If there is no manager, the early return leaves both counters null and
  // collecting false.
  nlohmann::json j = {{"balance", CurrencyManager::Balance()},
                      {"inFlight", engine.FindObjectsOfType<Diamond>().size()},
                      {"gameCounter", nullptr},
                      {"menuCounter", nullptr},
                      {"collecting", false}};
  CurrencyManager* m = Global::Currency();
  if (!m) return j;
  // Gives null for a counter that has no text object, which differs from one that exists but is
  // hidden. The return type is spelled out because the branches return different types.
  auto counter = [](const eng::Ref<eng::Text>& text, const eng::Ref<eng::GameObject>& container) -> nlohmann::json {
    if (!text) return nullptr;
    // Both the text and its container must be active; a counter with no container is judged by its
    // text alone.
    bool visible = text->gameObject()->activeInHierarchy() && (!container || container->activeInHierarchy());
    return {{"text", text->text}, {"visible", visible}};
  };
  j["gameCounter"] = counter(m->gamePanelCurency, m->gamePanelContainer);
  j["menuCounter"] = counter(m->menuPanelCurrency, m->menuPanelContainer);
  j["tempCurrentDiamonds"] = m->m_tempCurrentDiamonds;
  if (m->m_gameDiamondIcon)
    if (auto* anim = m->m_gameDiamondIcon->GetComponent<eng::Animator>()) {
      // Replaces the false set above. If the icon or its animator is missing, that false stands
      // and iconState is absent.
      j["collecting"] = anim->GetBool("CollectingDiamonds");
      j["iconState"] = anim->currentState();
    }
  return j;
}

// The caller picks the key for the note's name, so one routine serves both journals: "clip" for
// sounds and "kind" for vibration.
nlohmann::json Notes(const FeedbackJournal& journal, const char* nameKey) {
  nlohmann::json a = nlohmann::json::array();
  for (const FeedbackNote& n : journal.notes()) a.push_back({{"event", n.event}, {nameKey, n.name}});
  return a;
}
}  // namespace

nlohmann::json Describe(const SoundSystem& sound) {
  // Tells whether the source is playing at this moment, which can differ from the playBGM setting
  // beside it.
  bool music = sound.bgmSource && sound.bgmSource->isPlaying();
  return {{"playSFX", sound.playSFX}, {"playBGM", sound.playBGM}, {"music", music},
          {"played", Notes(sound.journal, "clip")}};
}

nlohmann::json Describe(const VibrationManager& vibration) {
  // Indexed by the number of the setting, so the order must follow the enum: 0 is "high", 1 is
  // "low", 2 is "off". A new setting needs a name here as well.
  static const char* names[] = {"high", "low", "off"};
  return {{"vibrationSetting", names[static_cast<int>(vibration.vibrationSetting)]},
          {"pulsed", Notes(vibration.journal, "kind")}};
}

namespace {
// What the HUD shows over the board: its menu, and the panels it opens.
nlohmann::json DescribeHud(const GUIMan& hud) {
  auto shown = [](const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); };
  // Pause and lose share menuPanel, and the active levelBG tells them apart. Panel open with
  // levelBG gives "lose", open without it gives "pause", and a closed panel gives "" whatever
  // levelBG does.
  const bool lose = hud.levelBG && hud.levelBG->gameObject()->activeInHierarchy();
  const bool open = shown(hud.menuPanel);
  return {{"menu", open ? (lose ? "lose" : "pause") : ""},
          {"scoreRolling", hud.updateScore},
          {"newBest", shown(hud.newBest)},
          {"settingsOpen", hud.displayMenu},
          {"secondChance", shown(hud.buySecondChanceContainer)},
          {"help", shown(hud.tutorialPanel)}};
}
nlohmann::json Vec(eng::Vec3 v) { return {v.x, v.y, v.z}; }
nlohmann::json Rgba(eng::Color c) { return {c.r, c.g, c.b, c.a}; }

// Asks about the component as well as its object, unlike the shown helpers above, which ask about
// the object alone. A null component counts as not shown.
bool Shown(const eng::Component* c) { return c && c->isActiveAndEnabled(); }

// What is flying on the board: bursts with their pulls, chain labels, the
// multiplier badge and the score's pulse.
nlohmann::json DescribeEffects(const eng::Engine& engine) {
  nlohmann::json bursts = nlohmann::json::array();
  for (auto* ex : engine.FindObjectsOfType<Explosion>()) {
    nlohmann::json b = {{"name", ex->gameObject()->name}, {"position", Vec(ex->transform().position())}};
    // A burst with no particle system still appears in the list, but without particles, playing
    // and color.
    if (auto* ps = ex->particle.get()) {
      b["particles"] = ps->particleCount();
      b["playing"] = ps->isPlaying();
      b["color"] = Rgba(ps->startColor);
    }
    nlohmann::json pulls = nlohmann::json::array();
    for (auto* a : ex->gameObject()->GetComponentsInChildren<ParticleAttractor>(true))
      pulls.push_back({{"AttractionEnabled", a->AttractionEnabled},
                       {"canMove", a->canMove},
                       {"merged", a->merged},
                       {"speed", a->speed},
                       {"flying", a->flying()},
                       {"Target", Vec(a->Target)},
                       {"particles", a->system ? a->system->particleCount() : 0}});
    b["attractors"] = pulls;
    bursts.push_back(b);
  }
  nlohmann::json labels = nlohmann::json::array();
  for (auto* m : engine.FindObjectsOfType<Multiplier>()) {
    nlohmann::json l = {{"text", m->score ? m->score->text : ""}, {"timer", m->timer},
                        {"position", Vec(m->transform().position())}};
    if (m->backing) l["backing"] = Rgba(m->backing->color);
    labels.push_back(l);
  }
  nlohmann::json j = {{"explosions", bursts}, {"chainLabels", labels}};
  // DescribeGame calls this with a game manager present; the test lets the function work without
  // one too, leaving out these two keys.
  if (auto* gm = GameManager::instance.get()) {
    j["multiplierAnimating"] = gm->IsMultiplierAnimating();
    j["multiplier2048Running"] = gm->Multiplier2048Running();
  }
  // Here shown follows the badge's body, while text needs the label itself to be active and
  // enabled. The body can therefore be shown with an empty text beside it.
  if (auto* badge = engine.FindObjectOfType<CardMultiplierAlt>()) {
    j["multiplierBadge"] = {{"multiplier", badge->multiplier},
                            {"shown", badge->body && badge->body->gameObject()->activeInHierarchy()},
                            {"text", Shown(badge->score.get()) ? badge->score->text : ""},
                            {"bonus", Shown(badge->Bonus.get())},
                            {"scale", badge->transform().localScale.x}};
  }
  if (GUIMan* hud = Global::Hud()) j["scorePulse"] = hud->scoreAnimating2048;
  return j;
}

}  // namespace


// What the developer panel shows, and what its settings are in force.
nlohmann::json Describe(const DevPanel& dev, const eng::Engine& engine) {
  nlohmann::json fields, toggles;
  // These names pair by index with dev.Fields(), so both must keep the same order, and a field
  // added there needs a name here.
  static const char* names[] = {"wildCardPercentage", "wildCardScore", "wildCardLevel",
                                "undoCardPercentage", "undoCardScore", "undoCardLevel",
                                "bombCardPercentage", "bombCardScore", "bombCardLevel"};
  auto fieldsOf = dev.Fields();
  for (std::size_t i = 0; i < fieldsOf.size(); ++i) fields[names[i]] = fieldsOf[i] ? fieldsOf[i]->text : "";
  fields["bgColorHex"] = dev.bgColorHex ? dev.bgColorHex->text : "";
  fields["cardColorHex"] = dev.cardColorHex ? dev.cardColorHex->text : "";
  // A toggle that is not set up reads as off, the same as one switched off.
  for (auto& [name, t] : {std::pair{"EnableLevelupPopup", dev.EnableLevelupPopup.get()},
                          std::pair{"EnablePowerupPopup", dev.EnablePowerupPopup.get()},
                          std::pair{"EnableAllThemes", dev.EnableAllThemes.get()}})
    toggles[name] = t && t->isOn;
  nlohmann::json swatches = nlohmann::json::array();
  for (auto& c : dev.cards) swatches.push_back(c ? ColorToHex(c->color) : "");
  nlohmann::json j = {{"debugMode", dev.debugMode},
                      {"button", dev.devBtn && dev.devBtn->gameObject()->activeInHierarchy()},
                      {"open", dev.IsShown()},
                      {"fields", fields},
                      {"toggles", toggles},
                      {"currentCard", dev.currentCard},
                      {"swatches", swatches}};
  // The settings in force, wherever they live.
  nlohmann::json tuning;
  // While fields holds the text in the panel, tuning holds what the game objects now use, so a
  // reader can compare the two.
  if (GameManager* gm = GameManager::instance.get()) {
    tuning["EnablePowerUpPopups"] = gm->dealing.EnablePowerUpPopups;
    // Under the scene data's keys, for the types the level deals.
    if (LevelSystem* l = gm->lvlSys.get())
      for (std::size_t i = 0; i < kPowerUpTypes; ++i) {
        // Types that are dealt neither normally nor for diamonds are left out, so tuning has no
        // keys for them.
        if (!kCardTypes[i].dealt && !kCardTypes[i].dealtForDiamonds) continue;
        const std::string key = kCardTypes[i].key;
        tuning[key + "Percentage"] = l->PowerUps[i].percentage;
        tuning[key + "SpawnInPoints"] = l->PowerUps[i].spawnInPoints;
        tuning[key + "UnlockLevel"] = l->PowerUps[i].unlockLevel;
      }
    nlohmann::json deals = nlohmann::json::array();
    // Lists the last customSpawnCount entries: with 5 cards and a count of 2 the loop covers
    // indexes 3 and 4. The subtraction is unsigned, so a count above the size would wrap to a huge
    // start and list nothing.
    if (GameManager::customSpawnCard)
      for (std::size_t k = GameManager::customSpawnCards.size() - GameManager::customSpawnCount;
           k < GameManager::customSpawnCards.size(); ++k) {
        const auto& types = GameManager::customSpawnCardTypes;
        // The type list is optional and may be shorter than the card list; a card without an entry
        // at its own index counts as Normal.
        CardType t = types && k < types->size() ? (*types)[k] : CardType::Normal;
        deals.push_back({{"value", GameManager::customSpawnCards[k]}, {"type", CardTypeName(t)}});
      }
    j["customDeals"] = deals;
  }
  if (auto* popups = engine.FindObjectOfType<PopupManager>(true)) tuning["EnableLevelUpPopups"] = popups->EnableLevelUpPopups;
  if (ThemeSelector* themes = Global::Themes()) {
    tuning["UnlockAllThemes"] = themes->UnlockAllThemes;
    const Theme& t = themes->GetCurrentTheme();
    nlohmann::json cards = nlohmann::json::array();
    for (auto& c : t.CardColors) cards.push_back(ColorToHex(c));
    j["themeColors"] = {{"PrimaryColor", ColorToHex(t.PrimaryColor)},
                        {"SecondaryColor", ColorToHex(t.SecondaryColor)},
                        {"UseCustomColors", t.UseCustomColors},
                        {"CardColors", cards}};
  }
  // Stays null when the game manager, the popup manager and the themes are all absent, since
  // nothing has then given it a key.
  j["tuning"] = tuning;
  if (auto* random = engine.FindObjectOfType<RandomTest>())
    j["randomTest"] = {{"PiCounts", random->PiCounts}, {"GoldenCounts", random->GoldenCounts}};
  return j;
}

nlohmann::json Describe(const eng::FrameRecord& frame, const eng::Engine& engine) {
  nlohmann::json texts = nlohmann::json::array(), bars = nlohmann::json::array(),
                 images = nlohmann::json::array(), sprites = nlohmann::json::array();
  for (const eng::TextOnScreen& t : frame.texts)
    texts.push_back({{"object", t.object}, {"parent", t.parent}, {"text", t.text}, {"color", ColorToHex(t.color)}});
  for (const eng::DrawItem& d : frame.items) {
    // Other kinds of draw item are passed over; the words on screen come from frame.texts above.
    if (d.kind != eng::DrawKind::Sprite && d.kind != eng::DrawKind::Rect) continue;
    if (d.object == "FocusRing") continue;  // the state's focus tells of it
    nlohmann::json item = {{"object", d.object}, {"parent", d.parent}, {"sprite", d.sprite}, {"color", ColorToHex(d.color)}};
    // The layer is tested before the fill, so a partly filled item in the world goes to sprites
    // and its fill is not told. CheckDiscard finds chips and refill icons in this list by object
    // and parent.
    if (d.layer == eng::DrawLayer::World) {
      sprites.push_back(std::move(item));
    } else if (d.fill != eng::FillMethod::None) {
      item["fill"] = d.fillAmount;
      bars.push_back(std::move(item));
    } else {
      images.push_back(std::move(item));
    }
  }
  // A slider's fill is a rect that grows across its area: its share of the
  // area's width, where the frame drew it there.
  for (const eng::Slider* slider : engine.FindObjectsOfType<eng::Slider>()) {
    const eng::RectTransform* fill = slider->fillRect.get();
    // The parent of the fill is taken as the area it grows across. A slider without a fill, or
    // whose parent has no rect, is skipped below, as is one that is not active.
    const eng::Transform* area = fill ? fill->transform().parent() : nullptr;
    const auto* areaRect = area ? area->gameObject()->GetComponent<eng::RectTransform>() : nullptr;
    if (!areaRect || !slider->gameObject()->activeInHierarchy()) continue;
    const eng::Rect2 want = fill->ScreenRect(), whole = areaRect->ScreenRect();
    // A draw item has no link back to its slider, so it is matched by name and place. Names can
    // repeat, which is why the left, right and lower y edges must also agree to under half a
    // pixel: 100.4 matches 100, 100.5 does not.
    auto drawn = std::find_if(frame.items.begin(), frame.items.end(), [&](const eng::DrawItem& d) {
      return d.layer == eng::DrawLayer::Canvas && d.object == fill->gameObject()->name &&
             std::abs(d.screen.min.x - want.min.x) < 0.5f && std::abs(d.screen.max.x - want.max.x) < 0.5f &&
             std::abs(d.screen.min.y - want.min.y) < 0.5f;
    });
    const float span = whole.max.x - whole.min.x;
    // A fill that the frame did not draw gives no bar, and an area without width is skipped before
    // the division below.
    if (drawn == frame.items.end() || span <= 0) continue;
    // For an area from 50 to 250 and a fill drawn from 50 to 100, the share is 50 / 200 = 0.25.
    // This entry has the slider's name; the fill's own item was already listed by the loop above.
    bars.push_back({{"object", slider->gameObject()->name},
                    {"fill", (drawn->screen.max.x - drawn->screen.min.x) / span},
                    {"color", ColorToHex(drawn->color)}});
  }
  return {{"background", ColorToHex(frame.background)},
          {"texts", texts},
          {"bars", bars},
          {"images", images},
          {"sprites", sprites}};
}

// Sections whose manager is absent are left out, which is why the screen checks ask contains
// before they read. The scene, time, gameMode, saveFiles, currency, remote, focus, screen and
// aspect keys are written in any case.
nlohmann::json DescribeGame(const eng::Engine& engine) {
  nlohmann::json j;
  j["scene"] = engine.activeSceneName();
  j["time"] = engine.time().time;
  // The checks compare this with "regular" to decide whether a best score, level bar and
  // multiplier badge are expected.
  j["gameMode"] = Global::IsGameModeChallenge() ? "challenge" : "regular";
  if (GameManager* gm = GameManager::instance.get()) {
    // Merging with update overwrites a key that is already there, so the board, level and theme
    // descriptions must not share top-level names.
    j.update(Describe(*gm));
    // Counts objects by tag, apart from what the columns and decks hold. CheckCards allows one
    // extra: with 10 cards in columns and decks, 11 objects pass and 12 are reported.
    j["cardObjects"] = engine.FindGameObjectsWithTag("Card").size();
    if (LevelSystem* lvl = gm->lvlSys.get()) j.update(Describe(*lvl));
    if (auto* popups = engine.FindObjectOfType<PopupManager>(true)) j["popups"] = Describe(*popups);
    j["effects"] = DescribeEffects(engine);
  }
  nlohmann::json files;
  for (const char* name : {"MainSave", "FirstUndo", "SecondUndo"}) files[name] = SaveGameSystem::DoesSaveGameExist(name);
  j["saveFiles"] = files;
  j["currency"] = DescribeCurrency(engine);
  if (ThemeSelector* themes = Global::Themes()) j.update(Describe(*themes));
  if (GUIMan* hud = Global::Hud(); hud && hud->devPanel) j["devPanel"] = Describe(*hud->devPanel, engine);
  if (ChallengeManager* challenges = Global::Challenges()) j["challenges"] = Describe(*challenges);
  if (GUIMan* hud = Global::Hud(); hud && hud->ThemesPanel) {
    const ThemesPanel& list = *hud->ThemesPanel;
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : list.ThemeItems)
      if (item && item->theme)
        items.push_back({{"UID", item->theme->UID},
                         {"name", item->Name ? item->Name->text : ""},
                         {"locked", item->LockIcon && item->LockIcon->gameObject()->activeSelf()}});
    // The locked theme's panel, when one is open over the list: the theme it tells of.
    nlohmann::json locked = nullptr;
    if (const ThemeLockedPanel* panel = hud->ThemeLockedPanel.get();
        panel && panel->gameObject()->activeInHierarchy() && panel->currentLockedTheme)
      locked = panel->currentLockedTheme->UID;
    // A lockedPanel that is not null makes OpenOver answer "theme list" even when open is false.
    j["themeList"] = {{"open", hud->ThemesContainer && hud->ThemesContainer->activeInHierarchy()},
                      {"items", items},
                      {"scrollHint", list.ScrollHint && list.ScrollHint->activeInHierarchy()},
                      {"lockedPanel", locked}};
  }
  if (SoundSystem* sound = Global::Sounds()) j["sound"] = Describe(*sound);
  if (VibrationManager* vibration = Global::Vibrations()) j["vibration"] = Describe(*vibration);
  // The publisherShare key stays null until a modifier that has its settings is found.
  nlohmann::json remote = {{"values", eng::RemoteSettings::Get().Values()}, {"publisherShare", nullptr}};
  if (auto* modifier = engine.FindObjectOfType<RemoteSettingModifier>(); modifier && modifier->settings())
    remote["publisherShare"] = modifier->settings()->UserPercentPerCohort;
  j["remote"] = remote;
  if (eng::LocalPublisher* local = eng::LocalPublisher::Current()) {
    // The cast gives null when no presenter is registered or it is of another class, and onScreen
    // is then false. That value comes from the screen, while showing comes from the publisher;
    // OpenOver goes by showing.
    auto* screen = dynamic_cast<AdvertScreen*>(eng::AdvertPresenter::Registered());
    j["advert"] = {{"mode", eng::AdsModeName(local->mode())},
                   {"available", Global::MarloxAdAvailable},
                   {"showing", local->AdvertShowing()},
                   {"onScreen", screen && screen->presented()},
                   {"secondsLeft", local->AdvertSecondsLeft()}};
    j["cohort"] = {{"name", local->cohort()}, {"queries", local->cohortRequests()}};
  }
  if (GUIMan* hud = Global::Hud()) j["hud"] = DescribeHud(*hud);
  // Keyboard and controller focus: the control the ring is on, or the board's chosen column.
  nlohmann::json focus = {{"control", nullptr}, {"column", nullptr}, {"shown", false}};
  if (eng::EventSystem* events = eng::EventSystem::current()) {
    if (eng::Selectable* sel = events->focused()) focus["control"] = sel->gameObject()->name;
    GameManager* gm = GameManager::instance.get();
    // A negative key column means none is chosen. The column is also withheld unless KeysLent is
    // true, so a chosen column alone does not count as focus.
    if (gm && gm->GetKeyColumn() >= 0 && events->KeysLent()) focus["column"] = gm->GetKeyColumn();
    // Asked separately from control, so a control can be named while shown is false. CheckFocus
    // goes by shown when a popup is open.
    focus["shown"] = events->FocusRect().has_value();
  }
  j["focus"] = focus;
  eng::Vec2 screen = engine.screenSize;
  j["screen"] = {screen.x, screen.y};
  // The ratio is width over height, so a 1080 by 1920 screen gives 0.5625; the height must not be
  // zero.
  j["aspect"] = AspectRatioX::Name(AspectRatioX::GetAspectRatio(screen.x / screen.y));
  return j;
}

}  // namespace cascade
