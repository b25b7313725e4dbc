// Records of the game: the undo snapshots, the saved game and its loading,
// the reset and the wipe. All of them go through the board as a value.
#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "board/save_game_system.hpp"
#include "board/spent_diamonds.hpp"
#include "board/undo_button.hpp"
#include "feedback/feedback_log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/graphic.hpp"
#include "services/daily_deal.hpp"

namespace cascade {

// ---------------------------------------------------------------- undo

MainSave GameManager::Snapshot() {
  MainSave s = MainSave::GetEmptySave();
  PopulateSaveGame(s);
  CollectCards(s);
  s.Version = play.SaveFileVersion;
  return s;
}

void GameManager::Advance() {
  // Taken before a 2048's animation raises the multiplier, a snapshot would
  // undo that raise while keeping the cleared column.
  if (CheckGameOver() || AnimationInProgress || Multiplier2048Running()) return;
  MainSave before = Snapshot();
  BoardChallenge* challenge = Challenge();
  undoMoves.Push(std::move(before), challenge ? std::optional(challenge->DealPosition()) : std::nullopt);
}

void GameManager::AddUndo() {
  if (undoAvailable < play.MaxUndo) {
    eng::Log::Warning("Undo Reward added");
    undoAvailable += 1;
  } else {
    eng::Log::Error(eng::Str("Critial Issue : Undo Reward video watched with UndoAvailable = ", undoAvailable));
  }
  if (UndoButton) UndoButton->UpdateUI(undoAvailable);
}

bool GameManager::Undo() {
  // Undoing mid-chain would destroy the cards whose animations end the chain
  // and leave the column locked; wait for the board to rest instead. A 2048's
  // multiplier animation counts: its raise and refill land after the restore,
  // so each undo would keep them and the 2048 could be played again.
  if (!BoardAtRest() || endGame || Multiplier2048Running()) {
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
  std::optional<UndoHistory::Entry> undone = undoMoves.Pop();
  if (!undone) {
    eng::Log::Info("Undo cannot find prevous moves");
    refresh();
    return false;
  }
  undoAvailable -= 1;
  const MainSave& s = undone->board;
  // Gone at once, not at the frame's end: the rebuilt cards must not touch
  // them (each touch would glow and sound).
  for (auto* go : eng::engine().FindGameObjectsWithTag("Card")) {
    go->SetActive(false);
    eng::engine().Destroy(go);
  }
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
  std::string why;
  if (!LoadCards(s, &why) || !LoadSpawnCards(s, &why)) {
    eng::Log::Error("Error : the undo snapshot could not be rebuilt (" + why + "); dealing afresh  at GameManager.Undo");
    ClearBoard();
    InitSpawnCards();
  }
  if (BoardChallenge* challenge = Challenge(); challenge && undone->deal) {
    // The cards the undone move dealt go back to the budget and the sequence.
    challenge->RestoreDeal(*undone->deal);
    if (CardsCount) CardsCount->text = std::to_string(challenge->CardsRemaining());
  }
  refresh();
  return true;
}

void GameManager::DiamondCardsPaid(const Card& moving, const Card& target) {
  // Its payout waits for a saved board without the card: saved once at rest.
  if (IsRegularGame()) payoutsUnsaved_ = true;
  MainSave* newer = undoMoves.Newer();
  MainSave* older = undoMoves.Older();
  if (!newer) return;
  const BoardState first = ReadBoard(*newer);
  const std::optional<BoardState> second = older ? std::optional<BoardState>(ReadBoard(*older)) : std::nullopt;
  for (const Card* card : {&moving, &target}) {
    if (card->Type != CardType::Diamond) continue;
    // The newer snapshot is the board before this move: a card on the board
    // is where it is now, the dropped one was deck 0's front.
    CardPlace place = card->column >= 0 && card->Index >= 1 ? CardPlace{card->column, card->Index - 1} : CardPlace{};
    if (FaceAt(first, place) != CardFace{card->value, CardType::Diamond}) continue;
    if (second)
      if (auto before = PlaceBefore(*second, first, place)) SpendDiamond(*older, *before);
    SpendDiamond(*newer, place);
  }
}

void GameManager::DiscardUndoSnapshots() { undoMoves.Clear(); }

// ---------------------------------------------------------------- the record

void GameManager::PopulateSaveGame(MainSave& save) {
  BoardLevels* levels = Levels();
  save.score = GetScore();
  save.multiplier = GetMultiplier();
  if (levels) {
    save.XPCount = levels->GetXPCount();
    save.CurrentLevel = levels->GetCurrentLevel();
  }
  save.hCCounter = hCCounter;
  save.discard = discardB ? discardB->GetCount() : 0;
  save.UndoCount = undoAvailable;
  if (levels) save.PowerupPoints = levels->GetPowerupPoints();
  WriteDecks(Board(), save);
  if (IsRegularGame()) eng::PlayerPrefs::SetInt("TotalScore", totalScore);
}

void GameManager::CollectCards(MainSave& save) {
  BoardState board = Board();
  for (int i = 0; i < kColumns; ++i)
    // A column whose last card has just been taken away keeps what the record held.
    if (slots[i]) {
      save.slots[i] = ColumnText(board.columns[i]);
      save.SlotsCardTypes[i] = ColumnTypeText(board.columns[i]);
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

namespace {
bool Fails(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}
}  // namespace

bool GameManager::LoadCards(const MainSave& save, std::string* why) {
  QuietPlacements quiet;  // a rebuilt board is not a run of placements
  for (int i = 0; i < kColumns; ++i) {
    // An empty column is written as "", never as nothing: a record without a
    // column's strings is damaged, not empty.
    if (!save.slots[i] || !save.SlotsCardTypes[i])
      return Fails(why, eng::Str("column ", i, " has no ", save.slots[i] ? "type string" : "card string"));
    std::vector<CardFace> faces;
    bool whole = ReadColumn(*save.slots[i], *save.SlotsCardTypes[i], faces);
    for (const CardFace& face : faces) {
      Card* last = slots[i].get();
      if (!last) return Fails(why, eng::Str("column ", i, " has no card to place the next one on"));
      auto* go = eng::engine().Instantiate(cardTemplate, last->transform().position());
      Card* card = go->GetComponent<Card>();
      card->SetValue(face.value);
      if (face.type != card->Type) {
        card->Type = face.type;
        card->UpdateValue();
      }
      if (card->Type == CardType::Undo)
        if (auto* lvl = Singleton<BoardLevels>::instance()) lvl->SetUndoSpawned(true);
      card->Activate();
      // Equal neighbours merge here, with their animations, as a live drop would.
      card->CheckMergeCard(last, false);
    }
    if (!whole)
      return Fails(why, eng::Str("column ", i, " \"", *save.slots[i], "\" with types \"", *save.SlotsCardTypes[i],
                                 "\" holds a piece that is not a card"));
  }
  return true;
}

bool GameManager::RebuildBoard(const MainSave& save, const std::string& record) {
  std::string why;
  const char* part = "LoadSpawnCards";
  bool ok = LoadSpawnCards(save, &why);
  if (ok) {
    part = "LoadCards";
    ok = LoadCards(save, &why);
  }
  if (!ok) eng::Log::Error(eng::Str("Error : ", record, ": ", why, "  at GameManager.", part));
  return ok;
}

bool GameManager::LoadSpawnCards(const MainSave& save, std::string* why) {
  if (!save.spawn[0] || save.spawn[0]->empty()) {
    InitSpawnCards();
    return true;
  }
  // The reset, empty and wipe records have no deck types, or the deck "1":
  // both fail here, and the caller deals afresh.
  if (!save.SpawnCardTypes) return Fails(why, "the deck \"" + *save.spawn[0] + "\" has no type string");
  const std::string& types = *save.SpawnCardTypes;
  for (std::size_t i = 0; i < deckCardSlot.size(); ++i) {
    Deck* deck = deckCardSlot[i].get();
    if (!deck) continue;
    deck->Init();
    if (TypesHoldUndo(types))
      if (auto* lvl = Singleton<BoardLevels>::instance()) lvl->SetUndoSpawned(true);
    deck->ClearCardsList();
    std::string text = i < save.spawn.size() && save.spawn[i] ? *save.spawn[i] : std::string();
    if (!deck->LoadCard(cardTemplate, ReadDeck(text, types)))
      return Fails(why, eng::Str("deck ", i, " \"", text, "\" with types \"", types, "\" does not fill the deck"));
  }
  return true;
}

// ---------------------------------------------------------------- saving and loading

void GameManager::PrepareDailySave() {
  if (DailyDeal::day.empty()) return;
  // A daily game left from another day is not today's deal: today's starts fresh.
  if (eng::PlayerPrefs::GetString(kDailySaveDayKey, "") == DailyDeal::day) return;
  SaveGameSystem::DeleteSave("FirstUndo");
  SaveGameSystem::DeleteSave("SecondUndo");
  SaveGameSystem::SaveGame(MainSave::GetDailyStart(), "MainSave");
  eng::PlayerPrefs::SetString(kDailySaveDayKey, DailyDeal::day);
}

void GameManager::LoadSaveGame() {
  std::optional<MainSave> loaded;
  if (SaveGameSystem::DoesSaveGameExist("MainSave")) loaded = LoadRecord("MainSave");
  if (!loaded) {
    InitializeVariable(0, 1, 0, 1);
  } else {
    const MainSave& s = *loaded;
    eng::Log::Info(eng::Str("LoadSave level : ", s.CurrentLevel));
    if (s.Version < play.SaveFileVersion) {
      InitializeVariable(0, 1, 0, 1);
    } else if (s.score < 0 && s.CurrentLevel < 2) {
      InitializeVariable(s.XPCount, s.CurrentLevel, s.UndoCount, s.multiplier);
    } else {
      score = {static_cast<float>(s.score), 0};
      targetScore = {static_cast<float>(s.score), 0, 0};
      hCCounter = s.hCCounter;
      if (discardB) discardB->LoadIn(s.discard);
      if (BoardLevels* levels = Levels()) {
        levels->SetXPCount(s.XPCount);
        levels->SetCurrentLevel(s.CurrentLevel);
        levels->SetPowerupPoints(s.PowerupPoints);
      }
      undoAvailable = s.UndoCount;
      if (UndoButton) UndoButton->UpdateUI(undoAvailable);
      eng::Log::Info(eng::Str("Multiplier was: ", s.multiplier));
      eng::PlayerPrefs::SetInt("CurrentScore", s.score);
      eng::PlayerPrefs::SetInt("Multiplier", s.multiplier);
      // Reset, empty and wipe records land here by design (the deck "1"):
      // a fresh deal, with the error logged as for any board that fails.
      if (!RebuildBoard(s, "MainSave")) {
        ClearBoard();
        InitSpawnCards();
      }
      undoMoves.Restore(LoadRecord("FirstUndo"), LoadRecord("SecondUndo"));
      if (const auto& first = undoMoves.firstUndoMove()) {
        eng::Log::Info(eng::Str("Loaded FirstUndoMove. Score: ", first->score, ", Mulitplier: ", first->multiplier));
      } else {
        // No undo without the first snapshot; say which way it is missing.
        const bool there = SaveGameSystem::DoesSaveGameExist("FirstUndo");
        eng::Log::Error(std::string("Error : ") +
                        (there ? "FirstUndo could not be read" : "there is no FirstUndo save file") +
                        "; no undo snapshots  at GameManager.LoadSaveGame");
      }
      if (undoMoves.Count() == 1 && SaveGameSystem::DoesSaveGameExist("SecondUndo"))
        eng::Log::Error("Error : SecondUndo could not be read; one undo snapshot  at GameManager.LoadSaveGame");
    }
  }
  totalScore = eng::PlayerPrefs::GetInt("TotalScore", 0);
  highScore = eng::PlayerPrefs::GetInt("HighScore", 0);
  if (auto* hud = Hud()) hud->UpdateScore(ClampToInt(score.x), highScore);
}

std::optional<MainSave> GameManager::LoadRecord(const std::string& name) const {
  std::optional<MainSave> s = SaveGameSystem::LoadGame(name);
  if (s) TakeIntoRange(*s, {play.MaxUndo, dealing.highCardsTrigger});
  return s;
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
    BoardLevels* levels = Levels();
    if (GameEnded()) {
      if (levels) s.CurrentLevel = levels->GetCurrentLevel();
    } else {
      PopulateSaveGame(s);
      CollectCards(s);
      if (levels) {
        s.CurrentLevel = levels->GetCurrentLevel();
        s.XPCount = levels->GetXPCount();
      }
      s.UndoCount = undoAvailable;
    }
    s.Version = play.SaveFileVersion;
    if (const auto& first = undoMoves.firstUndoMove()) SaveGameSystem::SaveGame(*first, "FirstUndo");
    if (const auto& second = undoMoves.secondUndoMove()) SaveGameSystem::SaveGame(*second, "SecondUndo");
    // Saved mid-chain, the board may still hold a Diamond card that has paid
    // (a load would merge it again and pay again): its payout waits for rest.
    const bool atRest = GameEnded() || BoardAtRest();
    if (SaveGameSystem::SaveGame(s, "MainSave")) {
      eng::Log::Info("game progress saved");
      if (atRest) LandPayouts();
    } else {
      eng::Log::Error("game progress not saved");
    }
  }
  m_saving = false;
}

void GameManager::LandPayouts() {
  payoutsUnsaved_ = false;
  // The board without the card must be on disk before the balance that paid for it.
  eng::files::Flush();
  if (BoardCurrency* currency = BoardCurrency::registered.get()) currency->LandPayouts();
}

void GameManager::OnApplicationPause(bool paused) {
  if (paused) {
    SaveGame();
    // Durable before the pause is done: a kill in the background finds the board.
    eng::files::Flush();
  }
}

void GameManager::OnApplicationQuit() {
  if (IsRegularGame())
    if (BoardRecorder* recorder = BoardRecorder::registered) recorder->GameEnded();
  SaveGame();
}

MainSave GameManager::ResetRecord(int multiplier, int level) const {
  return ResetRecordOf(multiplier, level, play.SaveFileVersion);
}

MainSave GameManager::ResetRecordOf(int multiplier, int level, int saveFileVersion) {
  MainSave s;
  s.score = 0;
  s.multiplier = multiplier;
  s.hCCounter = 0;
  s.discard = 0;
  s.UndoCount = 0;
  s.CurrentLevel = level;
  s.XPCount = 0;
  s.Version = saveFileVersion;
  s.spawn = {std::string("1"), std::string("1")};
  for (auto& slot : s.slots) slot = ",";
  return s;
}

void GameManager::WipeData() { WipeAllData(play.SaveFileVersion); }

void GameManager::WipeAllData(int saveFileVersion) {
  eng::PlayerPrefs::DeleteAll();
  SaveGameSystem::SaveGame(ResetRecordOf(1, 1, saveFileVersion), "MainSave");
}

}  // namespace cascade
