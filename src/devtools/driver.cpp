/*
 * Runs the game from code: Boot builds an engine over a headless backend, scenes are loaded
 * straight into it, and play reaches it as touches followed by frames of fixed length. Taps and
 * drags turn an object's position into a screen point and go through Touch or Carry, which advance
 * time with Frames; Settle repeats Frames until the board is quiet. A held drag spans calls, its
 * points kept in held_ from Hold until Drop or CancelDrag. Log lines gather in logs_ until State
 * empties it.
 */
#include "devtools/driver.hpp"

#include "challenges/challenge_manager.hpp"
#include "challenges/challenge_panels.hpp"
#include "devtools/class_state.hpp"
#include "devtools/state_json.hpp"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <istream>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/files/files.hpp"
#include "platform/render/camera.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/rect_transform.hpp"
#include "progression/discard_button.hpp"
#include "progression/level_system.hpp"
#include "scenes/game_assets.hpp"
#include "scenes/scenes.hpp"
#include "services/daily_deal.hpp"
#include "themes/theme_selector.hpp"
#include "feedback/sound_system.hpp"
#include "feedback/vibration_manager.hpp"
#include "popups/popup_manager.hpp"
#include "ui/tutorial_manager.hpp"
#include "ui/tutorial_panel.hpp"

namespace cascade {

// A type name is tried first, then a number; nothing comes back when the word reads as neither.
std::optional<int> Driver::TypeFromName(std::string s) {
  if (auto t = CardTypeNamed(s)) return ToInt(*t);
  if (auto v = ParseInt(s)) return v;
  return std::nullopt;
}

namespace {

// The close control of the popup on screen: its first active child whose name ends in "Close".
std::string CloseControlOf(const eng::GameObject* go) {
  for (auto* child : go->transform().children()) {
    const eng::GameObject* c = child->gameObject();
    // A hidden child is skipped together with everything under it.
    if (!c->activeInHierarchy()) continue;
    if (c->name.size() >= 5 && c->name.ends_with("Close")) return c->name;
    // Depth first: an earlier child's whole subtree is searched before the next sibling, so a
    // nested control can win over one directly under the popup.
    if (auto n = CloseControlOf(c); !n.empty()) return n;
  }
  return "";
}

}  // namespace

// The folder and the log sink come before Boot, so what the boot reads comes from that folder and
// what it logs is kept.
Driver::Driver(const std::string& dataFolder, std::uint64_t seed) {
  if (!dataFolder.empty()) eng::files::SetDataFolder(dataFolder);
  sink_ = eng::Log::AddSink([this](const eng::LogLine& l) {
    // Only the lines since the last state print are wanted; a long run that
    // never prints keeps the newest.
    if (logs_.size() >= kMaxLogLines) logs_.erase(logs_.begin(), logs_.begin() + kMaxLogLines / 2);
    // At 4096 lines the oldest 2048 go in one step, so the remaining lines are shifted once per
    // 2048 new ones and not for each.
    logs_.push_back(l);
  });
  Boot(seed);
}

// The sink holds this pointer, so it must be removed before the object goes; it stays through
// Shutdown so that lines logged while quitting still have a place to land.
Driver::~Driver() {
  Shutdown();
  eng::Log::RemoveSink(sink_);
}

// Class state is cleared before the new engine exists, and the backend is in place before assets
// and scenes are registered. No scene is loaded here: Start or Menu does that.
void Driver::Boot(std::uint64_t seed) {
  ResetClassState();
  engine_ = std::make_unique<eng::Engine>();
  tee_.headless = &backend_;
  // tee_ outlives the engine, so a window set earlier is attached again after a relaunch.
  engine_->SetBackend(tee_.window ? static_cast<eng::Backend*>(&tee_) : &backend_);
  engine_->Seed(seed);
  RegisterGameAssets(*engine_);
  RegisterScenes(*engine_);
}

// The quit message needs a living engine, and the preferences close only after the engine is gone,
// so writes made while quitting or tearing down come before the close. With no engine it does
// nothing.
void Driver::Shutdown() {
  if (!engine_) return;
  engine_->SendApplicationQuit();
  engine_.reset();
  eng::PlayerPrefs::Close();
  eng::files::Flush();  // as the app's exit lands its last writes
}

bool Driver::Relaunch(std::uint64_t seed) {
  Shutdown();
  Boot(seed);
  return Start();
}

void Driver::Pause(bool paused) { engine_->SendApplicationPause(paused); }

// Can be null: commands that need a board test for it, and AtRest takes null as a board at rest.
GameManager* Driver::game() const { return GameManager::instance.get(); }

void Driver::Seed(std::uint64_t seed) { engine_->Seed(seed); }

bool Driver::Start(bool keepFirstTutorial, bool settle, bool themeList) {
  // Set before the load, so the scene does not open on a challenge or daily deal left over from
  // the last game.
  Global::GameMode = eGameMode::regular;
  DailyDeal::day.clear();
  // Refused from inside a running frame, so the scene is not replaced under the objects being
  // stepped.
  if (engine_->frameRunning()) return false;
  if (themeList) {
    // The app root the menu would have made, to carry the request into the scene.
    BuildAppRoot();
    Global::instance->StartGameWithThemeUI();
  }
  engine_->LoadSceneNow(kGameScene);
  // One frame runs first, so a tutorial raised as the scene starts is on screen when it is looked
  // for.
  Frames(1);
  if (!keepFirstTutorial) CloseFirstTutorial();
  return !settle || Settle();
}

// Leaves any other popup alone, including a tutorial that is not the first game's.
void Driver::CloseFirstTutorial() {
  auto* popups = engine_->FindObjectOfType<PopupManager>(true);
  auto* tutorial = popups ? dynamic_cast<InteractiveTutorialPanel*>(popups->OnScreen()) : nullptr;
  if (tutorial && tutorial->current() == TutorialType::FirstGame) ClosePopup();
}

// Goes through the list's own controls, then judges the result by the active scene; if the taps
// did not reach the game scene, it sets the mode and challenge itself and loads it.
bool Driver::StartChallenge(const std::string& uid, bool keepFirstTutorial) {
  if (engine_->frameRunning()) return false;
  // The app root and its challenge manager come with the first scene.
  if (!Global::Challenges()) Menu();
  ChallengeManager* manager = Global::Challenges();
  Challenge* challenge = manager ? manager->GetChallenge(uid) : nullptr;
  if (!challenge) {
    eng::Log::Error("Driver: no challenge with UID " + uid);
    return false;
  }
  // As the list does it: open it, pick the item, press start. Leaving a
  // regular game keeps it, as the in-game list's start button does.
  if (GameManager* gm = game(); gm && Global::IsGameModeRegular()) gm->SaveGame();
  if (engine_->activeSceneName() != kMainMenuScene) Menu();
  auto* list = engine_->FindObjectOfType<ChallengesPanel>(true);
  if (list) {
    TapObject("ChallengesButton");
    // Items are matched on the challenge object itself, and empty entries are passed over.
    for (auto& item : list->ChallengeUIItems)
      if (item && item->Challenge == challenge) TapObject(item->gameObject()->name);
    TapObject("ChallengeInfoStart");
    // Gives the start button's scene change time to happen before the active scene is read below.
    Frames(2);
  }
  if (engine_->activeSceneName() != kGameScene) {
    // No list on screen to go through: start it the way its start button would.
    if (list) eng::Log::Warning("Driver: the challenge list did not start " + uid + "; starting it directly");
    // Mode and challenge must be in place before the load, which opens the scene with them.
    Global::GameMode = eGameMode::challenge;
    manager->SetCurrentChallenge(challenge);
    engine_->LoadSceneNow(kGameScene);
  }
  Frames(1);
  if (!keepFirstTutorial) CloseFirstTutorial();
  return Settle();
}

bool Driver::Daily() {
  if (engine_->frameRunning()) return false;
  if (GameManager* gm = game(); gm && Global::IsGameModeRegular()) gm->SaveGame();
  if (engine_->activeSceneName() != kMainMenuScene) Menu();
  if (!TapObject("DailyButton")) return false;
  Frames(2);
  CloseFirstTutorial();
  // Settling alone proves little, since AtRest is true when there is no game; the scene name tells
  // a started deal from a menu that stayed put.
  return Settle() && engine_->activeSceneName() == kGameScene;
}

bool Driver::Menu() {
  engine_->LoadSceneNow(kMainMenuScene);
  return Settle();
}

bool Driver::AddExperience(double points) {
  if (!game() || !game()->lvlSys) return false;
  game()->lvlSys->AddScore(points);
  return true;
}

// True means the panel was asked for, not that it is on screen yet.
bool Driver::Introduce(CardType type) {
  auto* popups = engine_->FindObjectOfType<PopupManager>(true);
  if (!popups) return false;
  popups->ShowPowerupPanel(type);
  return true;
}

bool Driver::AskTutorial(const std::string& name) {
  auto* tutorials = engine_->FindObjectOfType<TutorialManager>(true);
  const TutorialInfo* info = TutorialNamed(name);
  if (!tutorials || !info) {
    eng::Log::Error("Driver: no tutorial " + name);
    return false;
  }
  tutorials->ShowTutorial(info->type);
  return true;
}

// Types pair with values by position. An empty type list is passed on as no list at all, which is
// how untyped deals are told apart from typed ones.
void Driver::SetDeals(const std::vector<int>& values, const std::vector<int>& types) {
  std::optional<std::vector<CardType>> t;
  if (!types.empty()) {
    t.emplace();
    for (int v : types) t->push_back(static_cast<CardType>(v));
  }
  GameManager::SetCustomSpawnCards(values, t);
}

// Builds a save from the strings and feeds it to the manager's own loading methods, after the old
// cards and lists are cleared.
bool Driver::SetBoard(const std::vector<std::string>& columns, const std::vector<std::string>& columnTypes,
                      const std::string& deck, const std::string& deckTypes) {
  GameManager* gm = game();
  if (!gm) return false;
  MainSave s = MainSave::GetEmptySave();
  for (int i = 0; i < GameManager::kColumns; ++i) {
    // Missing columns become empty strings and extra ones are ignored: two strings fill columns 0
    // and 1 and leave the rest empty.
    s.slots[i] = i < static_cast<int>(columns.size()) ? columns[i] : "";
    s.SlotsCardTypes[i] = i < static_cast<int>(columnTypes.size()) ? columnTypes[i] : std::string();
  }
  s.spawn[0] = deck;
  s.SpawnCardTypes = deckTypes;
  // The frame after Destroy lets the old cards go before the slots and decks are emptied and
  // refilled.
  for (auto* go : engine_->FindGameObjectsWithTag("Card")) engine_->Destroy(go);
  Frames(1);
  gm->ClearBoard();
  for (auto& d : gm->GetDecks())
    if (d) d->ClearCardsList();
  // The columns are not tried when the deck fails to load. The old board is already gone by now,
  // so a failure does not bring it back.
  bool ok = gm->LoadSpawnCards(s) && gm->LoadCards(s);
  if (!ok) eng::Log::Error("Driver: the board could not be set from those strings");
  return ok && Settle();
}

// Drops the depth of the projected point. With no main camera the result is a default point, not
// an error.
eng::Vec2 Driver::ScreenOf(eng::Vec3 world) const {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return {};
  eng::Vec3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y};
}

// The time is cut into frames, one move per frame, with at least one step: holdSeconds 0 gives a
// single move at t = 1. The last step is t = 1 in each case, so the finger ends exactly on the
// target.
void Driver::Carry(eng::Vec2 from, eng::Vec2 to, float holdSeconds, bool press) {
  if (press) {
    eng::HeadlessBackend::TouchDown(*engine_, from);
    Frames(1);
  }
  int steps = std::max(1, static_cast<int>(holdSeconds / kFrame));
  for (int i = 1; i <= steps; ++i) {
    float t = static_cast<float>(i) / steps;
    eng::HeadlessBackend::TouchMove(*engine_, from + (to - from) * t);
    Frames(1);
  }
}

void Driver::Touch(eng::Vec2 from, eng::Vec2 to, float holdSeconds) {
  Carry(from, to, holdSeconds, true);
  eng::HeadlessBackend::TouchUp(*engine_, to);
  Frames(1);
}

// Only works out the two points and sends no touch; from and to are left as they were when it
// returns false.
bool Driver::DragPath(int column, eng::Vec2& from, eng::Vec2& to) const {
  GameManager* gm = game();
  if (!gm || gm->GetDecks().empty() || !gm->GetDecks()[0]) return false;
  Deck* deck = gm->GetDecks()[0].get();
  if (deck->cards.empty() || !deck->cards.front()) {
    eng::Log::Warning("Driver: the deck has no front card");
    return false;
  }
  Card* front = deck->cards.front().get();
  eng::Vec3 target;
  // A negative column stands for the discard pile.
  if (column < 0) {
    if (!gm->GetDiscardPile()) return false;
    target = gm->GetDiscardPile()->transform().position();
  } else if (column < GameManager::kColumns && gm->slots[column]) {
    target = gm->slots[column]->transform().position();
  } else {
    return false;
  }
  // The held card rides above the finger, so aim the finger below the target.
  target = target - eng::Vec3::Up() * gm->play.pointerOffset;
  from = ScreenOf(front->transform().position());
  to = ScreenOf(target);
  return true;
}

bool Driver::Drag(int column) {
  eng::Vec2 from, to;
  if (held_ || !DragPath(column, from, to)) return false;
  // A tenth of a second past the hold time, so the touch counts as a hold and picks the card up;
  // TapDeckCard stays at half the hold time for the opposite effect.
  Touch(from, to, game()->play.holdTime + 0.1f);
  return true;
}

bool Driver::Hold(int column) {
  eng::Vec2 from, to;
  if (held_) {
    eng::Log::Error("Driver: a card is held already (drop or cancel it first)");
    return false;
  }
  if (!DragPath(column, from, to)) return false;
  Carry(from, to, game()->play.holdTime + 0.1f, true);
  // Both ends are kept: Drop lifts the finger at the second, CancelDrag carries it back to the
  // first.
  held_ = {from, to};
  return true;
}

// True says the finger was lifted, not that the column took the card.
bool Driver::Drop() {
  if (!held_) {
    eng::Log::Error("Driver: no card is held");
    return false;
  }
  eng::HeadlessBackend::TouchUp(*engine_, held_->at);
  held_.reset();
  Frames(1);
  return true;
}

bool Driver::CancelDrag() {
  if (!held_) {
    eng::Log::Error("Driver: no card is held");
    return false;
  }
  // Carried back over its deck and let go there, it goes back to its place.
  Carry(held_->at, held_->from, 0.1f, false);
  eng::HeadlessBackend::TouchUp(*engine_, held_->from);
  held_.reset();
  Frames(1);
  return true;
}

// Index i is checked against the deck's size, so a tap on a card that is not there returns false
// and sends nothing.
bool Driver::TapDeckCard(std::size_t i) {
  GameManager* gm = game();
  if (!gm || gm->GetDecks().empty() || !gm->GetDecks()[0] || gm->GetDecks()[0]->cards.size() <= i) return false;
  Card* card = gm->GetDecks()[0]->cards[i].get();
  if (!card) return false;
  eng::Vec2 at = ScreenOf(card->transform().position());
  Touch(at, at, gm->play.holdTime * 0.5f);
  return true;
}

bool Driver::PopupOnScreen() const {
  auto* popups = engine_->FindObjectOfType<PopupManager>(true);
  return popups && popups->OnScreen();
}

// Finds the control by walking the popup on screen, then taps it by name; true means the tap was
// sent, not that the popup has closed.
bool Driver::ClosePopup() {
  auto* popups = engine_->FindObjectOfType<PopupManager>(true);
  Popup* shown = popups ? popups->OnScreen() : nullptr;
  std::string name = shown ? CloseControlOf(shown->gameObject()) : "";
  if (name.empty()) {
    eng::Log::Warning("Driver: no popup with a close control on screen");
    return false;
  }
  return TapObject(name);
}

// Interface objects are touched at the centre of their rectangle, others where the camera shows
// their position. The touch takes three frames (down, one move, up), and whatever lies on top at
// that point may take it.
bool Driver::TapObject(const std::string& name) {
  eng::GameObject* go = engine_->Find(name);
  if (!go) {
    eng::Log::Warning("Driver: no object named " + name);
    return false;
  }
  auto* rect = go->GetComponent<eng::RectTransform>();
  eng::Vec2 at = rect ? rect->ScreenCenter() : ScreenOf(go->transform().position());
  Touch(at, at, 0);
  return true;
}

bool Driver::SelectTheme(const std::string& uid) {
  ThemeSelector* themes = Global::Themes();
  if (!themes) return false;
  for (auto& t : themes->GetThemeSettings().Themes)
    if (t.UID == uid) {
      themes->SetTheme(t);
      // Six frames of 1/120 s.
      Seconds(0.05f);
      return true;
    }
  eng::Log::Error("Driver: no theme with UID " + uid);
  return false;
}

// A size with a zero or negative side is ignored and the current one stays.
void Driver::SetScreenSize(int width, int height) {
  if (width > 0 && height > 0) engine_->screenSize = {static_cast<float>(width), static_cast<float>(height)};
}

// Clock and count restart together; counting from an older start would make the next frames rush
// to catch up.
void Driver::SetRealTime(bool on) {
  realTime_ = on;
  clock_ = std::chrono::steady_clock::now();
  paced_ = 0;
}

// A new window starts as open even if the previous one was closed.
void Driver::SetWindow(eng::Backend* window) {
  tee_.window = window;
  tee_.open = true;
  engine_->SetBackend(window ? static_cast<eng::Backend*>(&tee_) : &backend_);
}

void Driver::Frames(int n) {
  for (int i = 0; i < n; ++i) {
    // Window events are read ahead of the frame, so they take part in it.
    if (tee_.window) tee_.PollEvents(*engine_);
    engine_->Frame(kFrame);
    if (!realTime_) continue;
    ++paced_;
    // Each frame is due at a time counted from the start (frame 120 at one second), so small
    // delays do not add up; a frame already late does not sleep at all.
    std::this_thread::sleep_until(clock_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(paced_ * static_cast<double>(kFrame))));
  }
}

// Rounds to the nearest frame: 0.01 s is 1.2 frames and runs one, 0.004 s runs none.
void Driver::Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

bool Driver::AtRest() const { return !game() || game()->AtRest(); }

// A still board is seen quiet three times with two frames between, and one busy check starts the
// count again. The limit counts checks, about 3600 for the default 30 s; a limit under three gives
// false even on a still board.
bool Driver::Settle(float maxSeconds) {
  int limit = static_cast<int>(maxSeconds / kFrame);
  // A couple of quiet frames in a row: some steps hand over at frame ends.
  int quiet = 0;
  for (int i = 0; i < limit; ++i) {
    quiet = AtRest() ? quiet + 1 : 0;
    if (quiet >= 3) {
      // The callback must not call Settle itself: on a still board that would call it again
      // without end.
      if (onRest) onRest(*this);
      return true;
    }
    Frames(1);
  }
  eng::Log::Warning("Driver: the board did not come to rest");
  return false;
}

nlohmann::json Driver::Snapshot() {
  nlohmann::json j = DescribeGame(*engine_);
  // Reads the headless backend even when a window is set.
  j["drawn"] = Describe(backend_.Screen(*engine_), *engine_);
  return j;
}

// The snapshot is taken before the journals and the log are emptied, so this print still shows
// them and the next one starts afresh.
nlohmann::json Driver::State() {
  nlohmann::json j = Snapshot();
  // Sounds and pulses, like the log, are what happened since the last print.
  if (auto* sound = Global::Sounds()) sound->journal.Take();
  if (auto* vibration = Global::Vibrations()) vibration->journal.Take();
  nlohmann::json lines = nlohmann::json::array();
  for (auto& l : logs_) lines.push_back(std::string(eng::LogLevelName(l.level)) + ": " + l.text);
  logs_.clear();
  j["log"] = lines;
  return j;
}

// Returns how many lines failed; a failed line does not stop the script.
int Driver::RunScript(std::istream& in, std::ostream& out) {
  int failures = 0;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::istringstream words(line);
    std::string cmd;
    // Caught before Exec, where quit is a command that does nothing.
    if (words >> cmd && cmd == "quit") break;
    if (!Exec(line, out)) {
      ++failures;
      // Logged as well as printed, so the next state shows which line failed.
      eng::Log::Error(eng::Str("Driver: line ", number, " did not run: ", line));
      std::cerr << "cascade: line " << number << " did not run: " << line << "\n";
    }
    // The back key quits the app, here as in the window.
    if (engine_->quitRequested()) {
      eng::Log::Info("Driver: the app quit; the rest of the script is not read");
      break;
    }
  }
  return failures;
}

}  // namespace cascade
