// The controller's life in the scene, the board it holds and the columns'
// bookkeeping. Input, dealing, score, game over and records have files of
// their own (game_manager_*.cpp).
#include "board/game_manager.hpp"

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/undo_button.hpp"
#include "feedback/feedback.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/renderers.hpp"
#include "platform/services/publisher.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/graphic.hpp"

namespace cascade {

namespace {

bool OnBoard(int column) { return column >= 0 && column < GameManager::kColumns; }

// Rides on the level system's object. A scene may tear the level system down
// before the controller; an object's components all hear of its end before
// any of them goes, so this still reads the level system whole and hands
// the controller what its destroy step reports.
class LevelsWitness : public eng::Component {
 public:
  void OnDestroy() override {
    auto* gm = GameManager::instance.get();
    auto* levels = GetComponent<BoardLevels>();
    if (gm && levels) gm->RememberLevels(*levels);
  }
};

}  // namespace

eng::Ref<GameManager> GameManager::instance;
int GameManager::highestValue = 1;
bool GameManager::customSpawnCard = false;
std::vector<int> GameManager::customSpawnCards;
std::optional<std::vector<CardType>> GameManager::customSpawnCardTypes;
int GameManager::customSpawnCount = 0;

bool GameManager::IsRegularGame() const { return Global::GameMode == eGameMode::regular; }

// lvlSys is the scene's reference; the board talks to that same component
// through its board face, found by type.
BoardLevels* GameManager::Levels() const { return lvlSys ? Singleton<BoardLevels>::instance() : nullptr; }
BoardHud* GameManager::Hud() const { return BoardHud::registered.get(); }
BoardThemes* GameManager::Themes() const { return BoardThemes::registered.get(); }
BoardPopups* GameManager::Popups() const { return Singleton<BoardPopups>::instance(); }
BoardChallenge* GameManager::Challenge() const {
  BoardChallenge* c = IsRegularGame() ? nullptr : BoardChallenge::registered.get();
  return c && c->HasCurrent() ? c : nullptr;
}

GameManager::RemovalGuard::RemovalGuard(GameManager* g) : gm(g) {
  if (gm) gm->RemovalStarted();
}
GameManager::RemovalGuard::~RemovalGuard() {
  if (gm) gm->RemovalEnded();
}

// ---------------------------------------------------------------- lifecycle

void GameManager::Awake() {
  instance = this;
  for (int i = 0; i < kColumns; ++i) defaultSlots[i] = slots[i];
  if (cardMultiplierSlotAlt) cardMultiplierSlotAlt->SetMultiplier(1);
  BoardHud::OnPause.Subscribe([this](bool paused) { OnPause(paused); }, this);
}

void GameManager::OnDisable() { BoardHud::OnPause.UnsubscribeOwner(this); }

void GameManager::Start() {
  auto& sdk = eng::PublisherSdk::Get();
  BoardLevels* levels = Levels();
  sdk.GameStarted(std::to_string(levels ? levels->GetCurrentLevel() : 1));
  if (levels) {
    levels->LevelUpEvent().Subscribe([this] { OnLevelUp(); }, this);
    levels->gameObject()->AddComponent<LevelsWitness>();
  }
  if (Global::instance) Global::instance->gameManger = this;
  GameSession::registered = this;
  if (auto* hud = Hud()) hud->DisplaySecondChance(false);
  if (auto* themes = Themes()) themes->OnLookSet([this](const BoardLook& look) { UpdateTheme(look); }, this);
  sdk.GameStarted("");
  if (auto* themes = Themes()) {
    themes->CheckNewThemeUnlocked();
    sdk.DesignEvent("Theme:" + themes->CurrentLook().ThemeName);
  }
  deckCardSlot.clear();
  for (auto* d : eng::engine().FindObjectsOfType<Deck>()) deckCardSlot.push_back(d);
  discardB = eng::engine().FindObjectOfType<BoardDiscardPile>();
  tutorialManager = eng::engine().FindObjectOfType<BoardTutorials>();
  // A new game deals from its own range, not from the last game's highest card.
  highestValue = 1;
  if (IsRegularGame()) {
    // Before the deal and before the first game's tutorial marks itself seen,
    // so a replay deals and shows the same.
    PrepareDailySave();
    // The network's checks keep time with the game, not with how long the
    // app ran before it: a replay meets a changed network when its game did.
    if (Global::instance) Global::instance->RestartNetworkAdCheck();
    if (BoardRecorder* recorder = BoardRecorder::registered) {
      recorder->GameBegun();
      recorded_ = true;
    }
    LoadSaveGame();
  } else if (BoardChallenge* challenge = Challenge()) {
    challenge->ResetCurrent();
    InitSpawnCards();
    undoAvailable = challenge->UndoAvailable();
    if (UndoButton) {
      UndoButton->refillOffered = challenge->RewardUndo();
      UndoButton->UpdateUI(undoAvailable);
    }
    highScore = eng::PlayerPrefs::GetInt("HighScore", 0);
    if (auto* hud = Hud()) hud->UpdateScore(GetScore(), highScore);
  }
  if (auto* themes = Themes()) UpdateTheme(themes->CurrentLook());
  InitMultiplierUI();
  // In either mode, until it has been asked for once.
  if (tutorialManager && !tutorialManager->FirstGameSeen()) tutorialManager->ShowFirstGameTutorial();
  bool challenge = !IsRegularGame();
  if (CardsCount) CardsCount->gameObject()->SetActive(challenge);
  if (GameLogo) GameLogo->gameObject()->SetActive(!challenge);
  if (m_cardRefresh) m_cardRefresh->SetActive(!challenge);
}

void GameManager::OnDestroy() {
  // Whether it began recorded, not the mode now: a challenge started from
  // this game has already switched the mode when this scene goes.
  if (recorded_)
    if (BoardRecorder* recorder = BoardRecorder::registered) recorder->GameEnded();
  if (BoardLevels* levels = Levels()) RememberLevels(*levels);
  eng::PublisherSdk::Get().GameFinished(false, levelsAtExit_.xp, std::to_string(levelsAtExit_.level));
  if (instance.get() == this) instance.reset();
}

void GameManager::RememberLevels(const BoardLevels& levels) {
  levelsAtExit_ = {levels.GetXPCount(), levels.GetCurrentLevel()};
}

void GameManager::Update() {
  if (flippingAway_ && !skipFlips_ && SkipAsked()) {
    skipFlips_ = true;
    if (auto* s = Sound()) s->Merge2048();
  }
  if (!BlockInput) CheckInput();
  if (payoutsUnsaved_ && BoardAtRest()) SaveGame();
  if (BoardChallenge* challenge = Challenge(); challenge && challenge->IsTimeChallenge()) {
    challenge->TickTimer();
    // A spent budget waits for the dealt cards to be played (the deal after
    // the last one asks); the clock does not wait.
    if (challenge->CurrentTimeIsUp()) challenge->ShowResult();
  }
}

void GameManager::OnLevelUp() {
  BoardLevels* levels = Levels();
  if (!levels) return;
  auto& sdk = eng::PublisherSdk::Get();
  sdk.GameFinished(true, levels->GetXPCount(), std::to_string(levels->GetCurrentLevel() - 1));
  sdk.GameStarted(std::to_string(levels->GetCurrentLevel()));
}

void GameManager::UpdateTheme(const BoardLook& look) {
  if (GameLogoOverlay) GameLogoOverlay->color = look.GameLogoPlaceHolderBG;
  if (GameLogo) GameLogo->color = look.GameLogoPlaceHolderUI;
}

void GameManager::InitializeVariable(int XPCount, int level, int undoCount, int multiplier) {
  score = {0, 0};
  targetScore = {0, 0, 0};
  hCCounter = 0;
  if (BoardLevels* levels = Levels()) {
    levels->SetXPCount(XPCount);
    levels->SetCurrentLevel(level);
  }
  undoAvailable = undoCount;
  if (IsRegularGame()) {
    eng::PlayerPrefs::SetInt("CurrentScore", 0);
    eng::PlayerPrefs::SetInt("Multiplier", multiplier);
  }
  InitSpawnCards();
}

// ---------------------------------------------------------------- the board

BoardState GameManager::Board() const {
  BoardState board;
  for (int c = 0; c < kColumns; ++c)
    if (Card* last = slots[c].get()) board.columns[c] = last->ColumnFaces();
  for (auto& d : deckCardSlot) board.decks.push_back(d ? d->Faces() : std::vector<CardFace>{});
  return board;
}

void GameManager::MergeStep(const Card& moving, const Card& target, const MergeOutcome& outcome) {
  if (outcome.addsUndo) {
    if (auto* levels = Singleton<BoardLevels>::instance()) levels->SetUndoSpawned(false);
    AddUndo();
  }
  if (outcome.paysDiamonds) DiamondCardsPaid(moving, target);
  if (outcome.bomb)
    BombColumn(target.column);
  else
    StartChain();
}

void GameManager::MergeGrew(const Card& grown) {
  if (grown.multiplier >= 2) SpawnMultiplier(grown.multiplier, grown.transform().position());
  if (grown.value > kTopValue) return;
  CheckHighestValue(grown.value);
  ChangeScore(grown.TrueValue() * grown.multiplier);
}

void GameManager::SetColumnBusy(int column, bool busy) {
  if (OnBoard(column)) lockCards[column] = busy;
}

void GameManager::SettleColumn(int column) {
  if (OnBoard(column)) lockCards[column] = false;
  AnimationInProgress = false;
  CheckGameOver();
}

void GameManager::SetColumnLast(int column, Card* card) {
  if (OnBoard(column)) slots[column] = card;
}

void GameManager::SetColumnSize(int column, int size) {
  if (OnBoard(column)) ColumnSize[column] = size;
}

bool GameManager::BoardAtRest() const {
  if (AnimationInProgress || removalsRunning_ > 0) return false;
  for (bool l : lockCards)
    if (l) return false;
  auto* popups = Popups();
  return !popups || !popups->CelebrationsPending();
}

bool GameManager::AtRest() const {
  if (!BoardAtRest()) return false;
  if (auto* popups = Popups(); popups && popups->PanelWaiting()) return false;
  if (eng::engine().tweens().activeCount() > 0) return false;
  for (auto& d : deckCardSlot) {
    if (!d) continue;
    for (auto& c : d->cards) {
      if (!c) continue;
      if (eng::Vec3::Distance(c->transform().position(), c->defaultPosition) > 1e-4f) return false;
      if (c->anim && c->anim->IsPlaying("Card Flip Spawn")) return false;
    }
    // A deck short of cards is still dealing, unless the game is over.
    if (static_cast<int>(d->cards.size()) < d->limit && !endGame) return false;
  }
  for (auto* go : eng::engine().FindGameObjectsWithTag("Card"))
    if (auto* c = go->GetComponent<Card>(); c && c->anim && c->anim->currentState() != "Card Idle" &&
                                           c->anim->IsPlaying(c->anim->currentState()))
      return false;
  return true;
}

}  // namespace cascade
