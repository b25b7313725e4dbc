#include "board/game_manager.hpp"

#include <algorithm>

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/save_game_system.hpp"
#include "board/undo_button.hpp"
#include "feedback/feedback.hpp"
#include "platform/core/engine.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderers.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/event_system.hpp"
#include "progression/card_multiplier_alt.hpp"
#include "progression/discard_button.hpp"
#include "progression/level_system.hpp"
#include "progression/multiplier.hpp"
#include "themes/theme_selector.hpp"
#include "app/level_manager.hpp"
#include "services/social_man.hpp"
#include "platform/services/publisher.hpp"
#include "ui/gui_man.hpp"
#include "ui/popup_manager.hpp"

namespace cascade {

namespace {
constexpr int kBoardLayer = 8;
constexpr int kMaxDropResults = 9;
}  // namespace

eng::Ref<GameManager> GameManager::instance;
int GameManager::highestValue = 1;
bool GameManager::customSpawnCard = false;
std::vector<int> GameManager::customSpawnCards;
std::optional<std::vector<CardType>> GameManager::customSpawnCardTypes;
int GameManager::customSpawnCount = 0;

bool GameManager::IsRegularGame() const { return Global::GameMode == eGameMode::regular; }

GameManager::RemovalGuard::RemovalGuard(GameManager* g) : gm(g) {
  if (gm) ++gm->removalsRunning;
}
GameManager::RemovalGuard::~RemovalGuard() {
  if (gm) --gm->removalsRunning;
}

bool GameManager::BoardAtRest() const {
  if (AnimationInProgress || removalsRunning > 0) return false;
  for (bool l : lockCards)
    if (l) return false;
  auto* popups = Singleton<PopupManager>::instance();
  return !popups || popups->PendingVisualization.empty();
}

// ---------------------------------------------------------------- lifecycle

void GameManager::Awake() {
  instance = this;
  for (int i = 0; i < kColumns; ++i) defaultSlots[i] = slots[i];
  if (cardMultiplierSlotAlt) cardMultiplierSlotAlt->SetMultiplier(1);
  GUIMan::OnPause.Subscribe([this](bool paused) { OnPause(paused); }, this);
}

void GameManager::OnDisable() { GUIMan::OnPause.UnsubscribeOwner(this); }

GUIMan* GameManager::Hud() const { return Global::Hud(); }

void GameManager::Start() {
  auto& sdk = eng::PublisherSdk::Get();
  sdk.GameStarted(std::to_string(lvlSys ? lvlSys->CurrentLevel : 1));
  if (lvlSys)
    lvlSys->onLevelUp.Subscribe(
        [this] {
          auto& p = eng::PublisherSdk::Get();
          p.GameFinished(true, lvlSys->XPCount, std::to_string(lvlSys->CurrentLevel - 1));
          p.GameStarted(std::to_string(lvlSys->CurrentLevel));
        },
        this);
  if (Global::instance) Global::instance->gameManger = this;
  if (auto* hud = Hud()) hud->DisplaySecondChance(false);
  if (Global::Themes())
    Global::Themes()->OnThemeSet.Subscribe([this](const Theme& t) { UpdateTheme(t); }, this);
  sdk.GameStarted("");
  if (Global::Themes()) Global::Themes()->CheckNewThemeUnlocked();
  if (Global::Themes())
    sdk.DesignEvent("Theme:" + Global::Themes()->GetCurrentTheme().ThemeName);
  deckCardSlot.clear();
  for (auto* d : eng::engine().FindObjectsOfType<Deck>()) deckCardSlot.push_back(d);
  discardB = eng::engine().FindObjectOfType<DiscardButton>();
  if (IsRegularGame()) LoadSaveGame();
  if (Global::Themes()) UpdateTheme(Global::Themes()->GetCurrentTheme());
  InitMultiplierUI();
  highestValue = 1;
  bool challenge = !IsRegularGame();
  if (CardsCount) CardsCount->gameObject()->SetActive(challenge);
  if (GameLogo) GameLogo->gameObject()->SetActive(!challenge);
  if (m_cardRefresh) m_cardRefresh->SetActive(!challenge);
}

void GameManager::OnDestroy() {
  eng::PublisherSdk::Get().GameFinished(false, lvlSys ? lvlSys->XPCount : 0,
                                        std::to_string(lvlSys ? lvlSys->CurrentLevel : 1));
  if (instance.get() == this) instance.reset();
}

void GameManager::Update() {
  if (!BlockInput) CheckInput();
}

void GameManager::UpdateTheme(const Theme& theme) {
  if (GameLogoOverlay) GameLogoOverlay->color = theme.GameLogoPlaceHolderBG;
  if (GameLogo) GameLogo->color = theme.GameLogoPlaceHolderUI;
}

void GameManager::InitializeVariable(int XPCount, int level, int undoCount, int multiplier) {
  score = {0, 0};
  targetScore = {0, 0, 0};
  hCCounter = 0;
  if (lvlSys) {
    lvlSys->XPCount = XPCount;
    lvlSys->SetCurrentLevel(level);
  }
  undoAvailable = undoCount;
  if (IsRegularGame()) {
    eng::PlayerPrefs::SetInt("CurrentScore", 0);
    eng::PlayerPrefs::SetInt("Multiplier", multiplier);
  }
  InitSpawnCards();
}

void GameManager::LoadSaveGame() {
  std::optional<MainSave> loaded;
  if (SaveGameSystem::DoesSaveGameExist("MainSave")) loaded = SaveGameSystem::LoadGame("MainSave");
  if (!loaded) {
    InitializeVariable(0, 1, 0, 1);
  } else {
    const MainSave& s = *loaded;
    eng::Log::Info(eng::Str("LoadSave level : ", s.CurrentLevel));
    if (s.Version < SaveFileVersion) {
      InitializeVariable(0, 1, 0, 1);
    } else if (s.score < 0 && s.CurrentLevel < 2) {
      InitializeVariable(s.XPCount, s.CurrentLevel, s.UndoCount, s.multiplier);
    } else {
      score = {static_cast<float>(s.score), 0};
      targetScore = {static_cast<float>(s.score), 0, 0};
      hCCounter = s.hCCounter;
      if (discardB) discardB->LoadIn(s.discard);
      if (lvlSys) {
        lvlSys->XPCount = s.XPCount;
        lvlSys->SetCurrentLevel(s.CurrentLevel);
        lvlSys->SetPowerupPoints(s.PowerupPoints);
      }
      undoAvailable = s.UndoCount;
      if (UndoButton) UndoButton->UpdateUI(undoAvailable);
      eng::Log::Info(eng::Str("Multiplier was: ", s.multiplier));
      eng::PlayerPrefs::SetInt("CurrentScore", s.score);
      eng::PlayerPrefs::SetInt("Multiplier", s.multiplier);
      if (!LoadSpawnCards(s) || !LoadCards(s)) {
        // Reset, empty and wipe records land here by design: a fresh deal.
        eng::Log::Info("Saved board not rebuilt; dealing a fresh one");
        ClearBoard();
        InitSpawnCards();
      }
      firstUndoMove = SaveGameSystem::LoadGame("FirstUndo");
      secondUndoMove = SaveGameSystem::LoadGame("SecondUndo");
      if (firstUndoMove)
        eng::Log::Info(eng::Str("Loaded FirstUndoMove. Score: ", firstUndoMove->score,
                                ", Mulitplier: ", firstUndoMove->multiplier));
      else
        secondUndoMove.reset();
    }
  }
  totalScore = eng::PlayerPrefs::GetInt("TotalScore", 0);
  highScore = eng::PlayerPrefs::GetInt("HighScore", 0);
  if (auto* hud = Hud()) hud->UpdateScore(static_cast<int>(score.x), highScore);
}

void GameManager::SaveGame() {
  if (!IsRegularGame()) return;
  m_saving = true;
  eng::Log::Info("SAVING");
  const std::string& scene = eng::engine().activeSceneName();
  if (scene == "2_Game_Phone" || scene == "2_Game_X" || scene == "2_Game_Pad") {
    eng::Log::Info("App Paused");
    MainSave s = MainSave::GetEmptySave();
    // Only a game that has truly ended saves as empty; one whose second chance
    // is still clearing cards keeps its board.
    if (GameEnded()) {
      if (lvlSys) s.CurrentLevel = lvlSys->CurrentLevel;
    } else {
      PopulateSaveGame(s);
      CollectCards(s);
      if (lvlSys) {
        s.CurrentLevel = lvlSys->CurrentLevel;
        s.XPCount = lvlSys->XPCount;
      }
      s.UndoCount = undoAvailable;
    }
    s.Version = SaveFileVersion;
    if (firstUndoMove) SaveGameSystem::SaveGame(*firstUndoMove, "FirstUndo");
    if (secondUndoMove) SaveGameSystem::SaveGame(*secondUndoMove, "SecondUndo");
    if (SaveGameSystem::SaveGame(s, "MainSave"))
      eng::Log::Info("game progress saved");
    else
      eng::Log::Error("game progress not saved");
  }
  m_saving = false;
}

void GameManager::OnApplicationPause(bool paused) {
  if (paused) SaveGame();
}

void GameManager::OnApplicationQuit() { SaveGame(); }

MainSave GameManager::ResetRecord(int multiplier, int level) const {
  MainSave s;
  s.score = 0;
  s.multiplier = multiplier;
  s.hCCounter = 0;
  s.discard = 0;
  s.UndoCount = 0;
  s.CurrentLevel = level;
  s.XPCount = 0;
  s.Version = SaveFileVersion;
  s.spawn = {std::string("1"), std::string("1")};
  for (auto& slot : s.slots) slot = ",";
  return s;
}

void GameManager::WipeData() {
  eng::PlayerPrefs::DeleteAll();
  SaveGameSystem::SaveGame(ResetRecord(1, 1), "MainSave");
}

// ---------------------------------------------------------------- input

void GameManager::ReleaseHeld() {
  isDragging = false;
  lastTime = 0;
  targetShape.reset();
  targetScript.reset();
}

void GameManager::CheckInput() {
  if (IsDeadEnd) return;
  auto& input = eng::engine().input();
  eng::Vec2 p;
  bool began = false, ended = false;
  if (input.touchCount() > 0) {
    eng::Touch t = input.GetTouch(0);
    p = t.position;
    began = t.phase == eng::TouchPhase::Began;
    ended = t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled;
  }
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;

  // A touch that lands on the interface is the interface's.
  auto* events = eng::EventSystem::current();
  if (began && !targetShape && !(events && events->IsPointerOverUI())) {
    eng::Vec3 world = cam->ScreenToWorldPoint({p.x, p.y, 0});
    if (eng::Collider2D* hit = eng::engine().physics().OverlapPoint(world.xy())) {
      eng::GameObject* go = hit->gameObject();
      Card* card = go->GetComponent<Card>();
      if (go->CompareTag("Card") && card) {
        targetScript = card;
        bool onHold = card->cardAbove && card->cardAbove->gameObject()->CompareTag("Hold");
        if (moveCards || onHold) {
          card->ReactivateAboveBox();
          isDragging = true;
          targetShape = go;
          go->transform().SetParent(nullptr);
          if (card->activated) ChangeScore(-card->TrueValue());
        } else if (!card->activated) {
          isDragging = true;
          targetShape = go;
          go->transform().SetParent(nullptr);
        }
      } else if (auto* pile = go->GetComponent<DiscardButton>()) {
        if (pile->clickable && !deckCardSlot.empty() && deckCardSlot[0]) {
          if (eng::GameObject* front = deckCardSlot[0]->Discard()) pile->Discard(front->transform());
          if (pile->GetCount() > 0 && pile->CanWatchAdVideo()) pile->WatchRewardVideo();
        }
      }
    }
  }

  if (!targetShape) return;
  lastTime += eng::time().deltaTime;
  Card* held = targetScript.get();
  if (isDragging && lastTime > holdTime && held) {
    eng::Vec3 at = cam->ScreenToWorldPoint({p.x, p.y, 40}) + eng::Vec3::Up() * pointerOffset;
    targetShape->transform().SetPosition(at);
    held->isDragged = true;
  }
  if (!ended) return;

  if (lastTime > holdTime && isDragging && held) {
    held->isDragged = false;
    std::vector<eng::Collider2D*> results;
    int n = held->box ? eng::engine().physics().OverlapCollider(*held->box, held->collideLayers, results,
                                                                kMaxDropResults)
                      : 0;
    eng::Collider2D* r = n > 0 ? results[0] : nullptr;
    bool onBoard = r && r->gameObject()->layer == kBoardLayer;
    Card* h = r ? r->gameObject()->GetComponent<Card>() : nullptr;
    int index = MaxColumnSize;
    bool canMerge = false;
    if (onBoard) {
      index = h ? h->Index : 0;
      canMerge = h && (h->value == held->value || held->Type == CardType::Wild);
    }
    bool isFree = !(n > 0 && h && h->column >= 0 && h->column < kColumns && lockCards[h->column]);
    bool accepted = n > 0 && isFree && onBoard && (index < MaxColumnSize || canMerge);
    if (accepted) {
      if (r->gameObject()->CompareTag("Discard")) {
        auto* pile = r->gameObject()->GetComponent<DiscardButton>();
        if (!pile || pile->IsDeplete()) {
          held->Reset();
        } else {
          if (auto* s = Sound()) s->Discard();
          if (auto* v = Haptics()) v->VibrateDiscard();
          Advance();
          if (pile->Discard(held->transform()))
            CardSpawn();
          else
            held->Reset();
        }
      } else if (!r->gameObject()->CompareTag("Hold") && h) {
        if (h->column < 0) {
          held->Reset();
        } else {
          lockCards[h->column] = true;
          held->Activate();
        }
      }
      if (h && h->column != -1) {
        Advance();
        held->CheckMergeCard(h, true);
        int points = GetMergePoints(held, h);
        if (lvlSys) lvlSys->AddScore(points);
        CardSpawn();
      }
    } else {
      held->Reset();
    }
  }
  ReleaseHeld();
}

// ---------------------------------------------------------------- turn

MainSave GameManager::Snapshot() {
  MainSave s = MainSave::GetEmptySave();
  PopulateSaveGame(s);
  CollectCards(s);
  s.Version = SaveFileVersion;
  return s;
}

void GameManager::Advance() {
  if (CheckGameOver() || AnimationInProgress) return;
  secondUndoMove = firstUndoMove;
  firstUndoMove = Snapshot();
}

void GameManager::CardSpawn() {
  PlayCardSpawnCheck(targetScript.get());
  if (spawnCards) SpawnCardBoard();
  CheckGameOver();
}

void GameManager::AddUndo() {
  if (undoAvailable < MaxUndo) {
    eng::Log::Warning("Undo Reward added");
    undoAvailable += 1;
  } else {
    eng::Log::Error(eng::Str("Critial Issue : Undo Reward video watched with UndoAvailable = ", undoAvailable));
  }
  if (UndoButton) UndoButton->UpdateUI(undoAvailable);
}

bool GameManager::Undo() {
  // Undoing mid-chain would destroy the cards whose animations end the chain
  // and leave the column locked; wait for the board to rest instead.
  if (!BoardAtRest() || endGame) {
    eng::Log::Info("Undo refused while the board is moving");
    return false;
  }
  auto refresh = [this] {
    if (UndoButton) UndoButton->UpdateUI(undoAvailable);
  };
  if (undoAvailable <= 0) {
    refresh();
    return false;
  }
  if (!firstUndoMove) {
    eng::Log::Info("Undo cannot find prevous moves");
    refresh();
    return false;
  }
  undoAvailable -= 1;
  MainSave s = *firstUndoMove;
  for (auto* go : eng::engine().FindGameObjectsWithTag("Card")) eng::engine().Destroy(go);
  for (auto& d : deckCardSlot)
    if (d) d->ClearCardsList();
  for (int i = 0; i < kColumns; ++i) {
    slots[i] = defaultSlots[i];
    if (slots[i]) slots[i]->ReactivateBox();
    ColumnSize[i] = 0;
  }
  hCCounter = s.hCCounter;
  score.x = static_cast<float>(s.score);
  targetScore.x = static_cast<float>(s.score);
  eng::Log::Info(eng::Str("Undo score: ", s.score));
  if (IsRegularGame()) {
    eng::PlayerPrefs::SetInt("CurrentScore", s.score);
    eng::Log::Info(eng::Str("Setting multiplier to : ", s.multiplier));
    eng::PlayerPrefs::SetInt("Multiplier", s.multiplier);
  }
  if (cardMultiplierSlotAlt) cardMultiplierSlotAlt->SetMultiplier(s.multiplier);
  if (auto* hud = Hud()) hud->UpdateScore(s.score);
  if (discardB && s.discard < discardB->GetCount()) discardB->Replenish();
  if (!LoadCards(s) || !LoadSpawnCards(s)) {
    eng::Log::Error("Error : the undo snapshot could not be rebuilt; dealing afresh");
    ClearBoard();
    InitSpawnCards();
  }
  firstUndoMove = secondUndoMove;
  secondUndoMove.reset();
  refresh();
  return true;
}

void GameManager::DiscardUndoSnapshots() {
  firstUndoMove.reset();
  secondUndoMove.reset();
}

// ---------------------------------------------------------------- dealing

void GameManager::InitSpawnCards() {
  cardStore.clear();
  for (auto* go : eng::engine().FindGameObjectsWithTag("Card")) {
    cardStore.push_back(go);
    eng::engine().Destroy(go);
  }
  for (int i = 0; i < static_cast<int>(deckCardSlot.size()); ++i) {
    if (!deckCardSlot[i]) continue;
    deckCardSlot[i]->Init();
    deckCardSlot[i]->ClearCardsList();
    SpawnCard(i, -1);
  }
}

int GameManager::DrawTableValue() {
  int r = eng::rng().Range(0, highestValue * 100);
  int v = 1;
  for (int i = 1; i <= 11; ++i)
    if (r > spawnChances[i - 1]) v = i;
  return v;
}

void GameManager::SpawnCard(int index, int overrideVal) {
  if (index < 0 || index >= static_cast<int>(deckCardSlot.size()) || !deckCardSlot[index]) return;
  Deck* deck = deckCardSlot[index].get();
  if (customSpawnCard) {
    if (customSpawnCount > 0) {
      std::size_t k = customSpawnCards.size() - static_cast<std::size_t>(customSpawnCount);
      --customSpawnCount;
      CardType type = customSpawnCardTypes && k < customSpawnCardTypes->size() ? (*customSpawnCardTypes)[k]
                                                                               : CardType::Normal;
      deck->SpawnCard(cardTemplate, customSpawnCards[k], type);
      return;
    }
    customSpawnCard = false;
  }
  int value = overrideVal;
  if (value == -1) value = spawnEqual >= 0 ? GetRandomCardValue() : DrawTableValue();
  deck->SpawnCard(cardTemplate, value);
}

int GameManager::GetRandomCardValue() { return eng::rng().Range(1, 7); }

void GameManager::DeckSpawnCheck(Deck* d) {
  for (int i = 0; i < static_cast<int>(deckCardSlot.size()); ++i)
    if (deckCardSlot[i].get() == d) {
      SpawnCard(i, -1);
      return;
    }
}

void GameManager::PlayCardSpawnCheck(Card* card) {
  if (!card) return;
  Deck* deck = card->GetSpawnDeck();
  int i = -1;
  for (int k = 0; k < static_cast<int>(deckCardSlot.size()); ++k)
    if (deckCardSlot[k].get() == deck) i = k;
  if (!deck || i < 0) return;
  deck->RemoveCardFromDeck(card);
  int o = -1;
  if (spawnHighCards) {
    hCCounter += 1;
    if (hCCounter >= highCardsTrigger) {
      hCCounter = 0;
      int lo = highCardsRange[0], hi = highCardsRange[1], h = highestValue;
      if (h >= lo && h <= hi)
        o = eng::rng().Range(lo, h);
      else if (h > hi)
        o = eng::rng().Range(lo, hi);
    }
  }
  SpawnCard(i, o);
}

void GameManager::SpawnCardBoard() {
  if (!cardTemplate) return;
  int value = DrawTableValue();
  int c = eng::rng().Range(0, kColumns - 1);
  if (!slots[c]) return;
  auto* go = eng::engine().Instantiate(cardTemplate, slots[c]->transform().position());
  Card* card = go->GetComponent<Card>();
  if (!card) return;
  card->SetValue(value);
  std::vector<eng::Collider2D*> results;
  int n = card->box ? eng::engine().physics().OverlapCollider(*card->box, card->collideLayers, results, kMaxDropResults)
                    : 0;
  if (n > 0)
    if (Card* target = results[0]->gameObject()->GetComponent<Card>()) {
      card->Activate();
      card->CheckMergeCard(target, true);
    }
}

void GameManager::CheckHighestValue(int value) {
  if (value > highestValue) highestValue = value;
}

void GameManager::OnCardSpawn(CardType type) {
  if (!IsRegularGame() || !EnablePowerUpPopups) return;
  const char* key = type == CardType::Undo   ? "UndoIntroduced"
                    : type == CardType::Wild ? "WildIntroduced"
                    : type == CardType::Bomby ? "BombIntroduced"
                                              : nullptr;
  if (!key || eng::PlayerPrefs::GetInt(key, 0) == 1) return;
  if (auto* popups = Singleton<PopupManager>::instance()) popups->ShowPowerupPanel(type);
}

void GameManager::SetCustomSpawnCards(std::vector<int> newCards, std::optional<std::vector<CardType>> newCardTypes) {
  customSpawnCard = true;
  customSpawnCount = static_cast<int>(newCards.size());
  customSpawnCards = std::move(newCards);
  customSpawnCardTypes = std::move(newCardTypes);
}

void GameManager::RefreshCard() {
  if (!deckCardSlot.empty() && deckCardSlot[0]) deckCardSlot[0]->RefreshCards();
}

// ---------------------------------------------------------------- bomb

void GameManager::BombColumn(int columnID) {
  if (columnID < 0 || columnID >= kColumns) return;
  auto found = eng::engine().FindGameObjectsWithTag("Card");
  std::vector<eng::Ref<Card>> cards;
  int sum = 0;
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    Card* c = (*it)->GetComponent<Card>();
    if (!c || c->column != columnID) continue;
    cards.push_back(c);
    sum += c->TrueValue();
    // A card on its way out takes no more drops.
    c->DeactivateBox();
  }
  ChangeScore(sum);
  if (lvlSys) lvlSys->AddScore(sum * GetMultiplier());
  lockCards[columnID] = false;
  ColumnSize[columnID] = 0;
  slots[columnID] = defaultSlots[columnID];
  if (slots[columnID]) slots[columnID]->ReactivateBox();
  StartRoutine(DestroyCardsByBomb(std::move(cards), defaultSlots[columnID]));
}

eng::Routine GameManager::DestroyCardsByBomb(std::vector<eng::Ref<Card>> cards, eng::Ref<Card> slot) {
  RemovalGuard busy(this);
  co_await eng::EndOfFrame{};
  for (auto& c : cards) {
    if (c) c->GameOver();
    co_await eng::Seconds{eng::rng().Range(timeRange[0], timeRange[1])};
  }
  if (slot) slot->DisableGlow();
  endGame = false;
}

// ---------------------------------------------------------------- score

int GameManager::GetMultiplier() const { return eng::PlayerPrefs::GetInt("Multiplier", 0); }

void GameManager::ChangeScore(int s) {
  if (!IsRegularGame()) {
    // Challenges count points once and never touch the stored records.
    targetScore = {targetScore.x + static_cast<float>(s), 0, 0};
    if (auto* hud = Hud()) hud->UpdateScore(GetScore());
    return;
  }
  int d = s * GetMultiplier();
  targetScore = {targetScore.x + static_cast<float>(d), 0, 0};
  int now = GetScore();
  eng::PlayerPrefs::SetInt("CurrentScore", now);
  totalScore += d;
  if (highScore < now) {
    highScore = now;
    eng::PlayerPrefs::SetInt("HighScore", highScore);
  }
  if (auto* hud = Hud()) hud->UpdateScore(now);
  if (Global::Themes()) Global::Themes()->CheckNewThemeUnlocked();
}

int GameManager::GetMergePoints(Card* placedCard, Card* above) {
  auto objs = eng::engine().FindGameObjectsWithTag("Card");
  if (objs.empty()) {
    eng::Log::Info("Objs was empty");
    return 0;
  }
  std::vector<Card*> list;
  for (auto* go : objs)
    if (Card* c = go->GetComponent<Card>(); c && above && c->column == above->column) list.push_back(c);
  std::stable_sort(list.begin(), list.end(), [](Card* a, Card* b) { return a->order > b->order; });
  int sum = 0, k = 1, j = placedCard->value;
  for (Card* x : list) {
    if (x->order == placedCard->order) continue;
    if (x->value == j || x->Type == CardType::Wild || (placedCard->Type == CardType::Wild && x->value >= 1)) {
      sum += k * x->TrueValue() * 2;
      ++k;
      ++j;
    } else {
      break;
    }
  }
  eng::Log::Info(eng::Str("MULTI: ", k));
  return sum;
}

void GameManager::SpawnMultiplier(int value, eng::Vec3 position) {
  if (!multiplierTemplate) return;
  auto* go = eng::engine().Instantiate(multiplierTemplate, position);
  if (auto* m = go->GetComponent<Multiplier>()) m->Activate(value);
}

void GameManager::IncrementMultiplier() {
  if (discardB) discardB->FullReplenish();
  if (GameLogoOverlay) GameLogoOverlay->SetEnabled(true);
}

void GameManager::IncrementMultiplierMidAnimation() {
  if (!VFX2048MergeWithScore && cardMultiplierSlotAlt) cardMultiplierSlotAlt->IncrementMultiplier();
}

void GameManager::AnimateMultiplier() {
  CardMultiplierAlt* badge = cardMultiplierSlotAlt.get();
  if (!badge) return;
  if (Global::instance) {
    if (auto* h = Haptics()) h->Vibrate2048();
    if (auto* s = Sound()) s->Merge2048();
  }
  badge->EnableBodyForAnimation();
  badge->UpdateColor();
  badge->SetTextForAnimation();
  auto& tr = badge->transform();
  eng::Vec3 rest = badge->originPos;
  tr.SetPosition({0, 0, -1});
  tr.localScale = {0, 0, 0};
  tr.localRotation = {};
  eng::Ref<CardMultiplierAlt> ref(badge);
  eng::tween::Sequence(badge)
      .Append(eng::tween::Scale(tr, {4.2f, 4.2f, 4.2f}, 0.3f))
      .Append(eng::tween::Scale(tr, {4, 4, 4}, 0.1f))
      .AppendInterval(0.5f)
      .Append(eng::tween::Rotate(tr, {0, 90, 0}, 0.25f))
      .AppendCallback([this, ref] {
        // Edge-on, the badge turns over to its new number.
        IncrementMultiplier();
        IncrementMultiplierMidAnimation();
        if (ref) ref->SetTextForAnimation();
      })
      .Append(eng::tween::Rotate(tr, {0, 0, 0}, 0.25f))
      .AppendInterval(0.5f)
      .Append(eng::tween::Scale(tr, {1, 1, 1}, 0.2f))
      .Join(eng::tween::Move(tr, rest, 0.2f));
}

void GameManager::WiggleMultiplier() {
  if (multiplierAnimating || !cardMultiplierSlotAlt) return;
  multiplierAnimating = true;
  eng::tween::ShakeScale(cardMultiplierSlotAlt->transform(), 1.5f, 0.2f, 10, 90, false).OnComplete([this] {
    multiplierAnimating = false;
  });
}

void GameManager::InitMultiplierUI() {
  if (GameLogoOverlay) {
    if (Global::Themes())
      GameLogoOverlay->color = Global::Themes()->GetCurrentTheme().GameLogoPlaceHolderBG;
    GameLogoOverlay->SetEnabled(true);
  }
  if (cardMultiplierSlotAlt) cardMultiplierSlotAlt->SetMultiplier(GetMultiplier());
}

void GameManager::UpdateGameLogoColor() {
  if (GameLogoOverlay) GameLogoOverlay->SetEnabled(true);
  if (cardMultiplierSlotAlt) cardMultiplierSlotAlt->UpdateValue();
}

// ---------------------------------------------------------------- game over

bool GameManager::CheckGameOver() {
  if (endGame) return true;
  if (AnimationInProgress) return false;
  for (int c = 0; c < kColumns; ++c)
    if (ColumnSize[c] < MaxColumnSize) return false;
  Card* front = !deckCardSlot.empty() && deckCardSlot[0] ? deckCardSlot[0]->GetNextCard() : nullptr;
  if (front) {
    if (front->Type == CardType::Wild) return false;
    for (auto& s : slots)
      if (s && s->value == front->value) return false;
  }
  endGame = true;
  IsDeadEnd = true;
  if (auto* hud = Hud()) hud->BuyDisplaySecondChance(true);
  if (auto* s = Sound()) s->GameOver();
  return true;
}

void GameManager::UseSecondChanceToken() {
  if (auto* hud = Hud()) hud->BuyDisplaySecondChance(false);
  SecondChanceReset();
}

void GameManager::SecondChanceReset() {
  std::vector<eng::Ref<Card>> removed;
  for (int i = 0; i < kColumns; ++i) {
    int n = 0;
    for (int k = 0; k < secondChanceDestroyNo; ++k) {
      Card* last = slots[i].get();
      // A column never holds fewer cards than this at a dead end; stop at the base all the same.
      if (!last || last->IsColumnBase()) break;
      slots[i] = last->cardAbove;
      removed.push_back(last);
      last->DeactivateBox();
      last->ReactivateAboveBox();
      ++n;
    }
    ColumnSize[i] -= n;
  }
  IsDeadEnd = false;
  onGameReset.Invoke();
  StartRoutine(DestroyCards(std::move(removed)));
}

eng::Routine GameManager::DestroyCards(std::vector<eng::Ref<Card>> cards) {
  RemovalGuard busy(this);
  co_await eng::EndOfFrame{};
  for (auto& c : cards) {
    if (c) c->GameOver();
    co_await eng::Seconds{eng::rng().Range(timeRange[0], timeRange[1])};
  }
  endGame = false;
}

void GameManager::EndGame() {
  if (auto* hud = Hud()) {
    hud->DisplaySecondChance(false);
    hud->AdFreeDisplaySecondChance(false);
    hud->BuyDisplaySecondChance(false);
  }
  eng::PublisherSdk::Get().GameFinished(GetScore());
  if (Global::Social()) Global::Social()->UploadHighScore(GetScore());
  if (lvlSys) lvlSys->SetCurrentLevel(lvlSys->CurrentLevel);
  ResetGame();
  Global::GameSessionComplete();
  StartRoutine(RandomExplode());
}

eng::Routine GameManager::RandomExplode() {
  co_await eng::EndOfFrame{};
  cardStore.clear();
  for (auto* go : eng::engine().FindGameObjectsWithTag("Card")) cardStore.push_back(go);
  auto store = cardStore;
  for (auto& go : store) {
    if (go)
      if (Card* c = go->GetComponent<Card>()) c->GameOver();
    co_await eng::Seconds{eng::rng().Range(timeRange[0], timeRange[1])};
  }
  co_await eng::Seconds{waitTime};
  if (auto* hud = Hud()) hud->DisplayLoseMenu();
}

void GameManager::RestartGame() {
  if (IsRegularGame()) ResetGame();
  if (Global::Scenes()) Global::Scenes()->LoadGame();
  eng::PublisherSdk::Get().GameFinished(GetScore());
}

void GameManager::ResetGame() {
  SaveGameSystem::SaveGame(ResetRecord(GetMultiplier(), lvlSys ? lvlSys->CurrentLevel : 1), "MainSave");
  // A new game must not undo into the one before it.
  DiscardUndoSnapshots();
  SaveGameSystem::DeleteSave("FirstUndo");
  SaveGameSystem::DeleteSave("SecondUndo");
  onGameReset.Invoke();
}

// ---------------------------------------------------------------- records

void GameManager::PopulateSaveGame(MainSave& save) {
  save.score = GetScore();
  save.multiplier = GetMultiplier();
  if (lvlSys) {
    save.XPCount = lvlSys->XPCount;
    save.CurrentLevel = lvlSys->CurrentLevel;
  }
  save.hCCounter = hCCounter;
  save.discard = discardB ? discardB->GetCount() : 0;
  save.UndoCount = undoAvailable;
  if (lvlSys) save.PowerupPoints = lvlSys->GetPowerupPoints();
  for (std::size_t i = 0; i < deckCardSlot.size() && i < save.spawn.size(); ++i) {
    if (!deckCardSlot[i]) continue;
    save.spawn[i] = deckCardSlot[i]->GetCards();
    save.SpawnCardTypes = deckCardSlot[i]->GetCardTypes();
  }
  if (IsRegularGame()) eng::PlayerPrefs::SetInt("TotalScore", totalScore);
}

void GameManager::CollectCards(MainSave& save) {
  for (int i = 0; i < kColumns; ++i)
    if (slots[i]) {
      save.slots[i] = slots[i]->CollectColumn();
      save.SlotsCardTypes[i] = slots[i]->CollectColumnTypes();
    }
}

void GameManager::ClearBoard() {
  for (int i = 0; i < kColumns; ++i) {
    slots[i] = defaultSlots[i];
    ColumnSize[i] = 0;
    lockCards[i] = false;
    if (slots[i]) slots[i]->ReactivateBox();
  }
}

bool GameManager::LoadCards(const MainSave& save) {
  for (int i = 0; i < kColumns; ++i) {
    auto vals = SplitPieces(save.slots[i].value_or(""));
    auto types = SplitPieces(save.SlotsCardTypes[i].value_or(""));
    for (std::size_t j = 1; j < vals.size(); ++j) {
      auto v = ParseInt(vals[j]);
      if (!v) return false;
      Card* last = slots[i].get();
      if (!last) return false;
      auto* go = eng::engine().Instantiate(cardTemplate, last->transform().position());
      Card* card = go->GetComponent<Card>();
      card->SetValue(*v);
      if (j < types.size() && !types[j].empty()) {
        auto t = ParseInt(types[j]);
        if (!t) return false;
        card->Type = static_cast<CardType>(*t);
        if (card->Type == CardType::Undo)
          if (auto* lvl = Singleton<LevelSystem>::instance()) lvl->UndoSpawned = true;
        card->UpdateValue();
      }
      card->Activate();
      card->CheckMergeCard(last, false);
    }
  }
  return true;
}

bool GameManager::LoadSpawnCards(const MainSave& save) {
  if (!save.spawn[0] || save.spawn[0]->empty()) {
    InitSpawnCards();
    return true;
  }
  if (!save.SpawnCardTypes) return false;
  auto types = SplitPieces(*save.SpawnCardTypes);
  for (std::size_t i = 0; i < deckCardSlot.size(); ++i) {
    Deck* deck = deckCardSlot[i].get();
    if (!deck) continue;
    deck->Init();
    for (std::size_t k = 1; k < types.size(); ++k)
      if (ParseInt(types[k]) == 0)
        if (auto* lvl = Singleton<LevelSystem>::instance()) lvl->UndoSpawned = true;
    deck->ClearCardsList();
    std::string text = i < save.spawn.size() && save.spawn[i] ? *save.spawn[i] : std::string();
    if (!deck->LoadCard(cardTemplate, SplitPieces(text), 1, types, 1)) return false;
  }
  return true;
}

}  // namespace cascade
