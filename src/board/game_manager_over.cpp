// Cards leaving the board by the column: a bomb, the second chance and the
// end of a game; the dead-end test, restart and reset.
#include "app/global.hpp"
#include "app/level_manager.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "board/save_game_system.hpp"
#include "feedback/feedback.hpp"
#include "platform/core/engine.hpp"
#include "platform/services/publisher.hpp"
#include "services/daily_deal.hpp"
#include "services/social_man.hpp"

namespace cascade {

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
  if (BoardLevels* levels = Levels()) levels->AddScore(static_cast<double>(sum) * GetMultiplier());
  lockCards[columnID] = false;
  ColumnSize[columnID] = 0;
  slots[columnID] = defaultSlots[columnID];
  if (slots[columnID]) slots[columnID]->ReactivateBox();
  StartRoutine(DestroyCardsByBomb(std::move(cards), defaultSlots[columnID]));
}

eng::Routine GameManager::DestroyCardsByBomb(std::vector<eng::Ref<Card>> cards, eng::Ref<Card> slot) {
  return DestroyCards(std::move(cards), std::move(slot), true);
}

eng::Routine GameManager::DestroyCards(std::vector<eng::Ref<Card>> cards, eng::Ref<Card> slot, bool quiet) {
  RemovalGuard busy(this);
  co_await eng::EndOfFrame{};
  for (auto& c : cards) {
    if (c) c->GameOver(quiet);
    co_await eng::Seconds{eng::rng().Range(play.timeRange[0], play.timeRange[1])};
  }
  if (slot) slot->DisableGlow();
  endGame = false;
}

bool GameManager::CheckGameOver() {
  if (endGame) return true;
  if (AnimationInProgress) return false;
  // The columns as counted here, not as their chains stand: a column mid-clear still counts.
  std::array<ColumnEnd, kColumns> ends;
  for (int c = 0; c < kColumns; ++c)
    ends[c] = {ColumnSize[c], slots[c] ? std::optional(slots[c]->Face()) : std::nullopt};
  Card* front = !deckCardSlot.empty() && deckCardSlot[0] ? deckCardSlot[0]->GetNextCard() : nullptr;
  if (!DeadEnd(ends, MaxColumnSize, front ? std::optional(front->Face()) : std::nullopt)) return false;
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
    for (int k = 0; k < play.secondChanceDestroyNo; ++k) {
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

void GameManager::EndGame() {
  if (auto* hud = Hud()) {
    hud->DisplaySecondChance(false);
    hud->AdFreeDisplaySecondChance(false);
    hud->BuyDisplaySecondChance(false);
  }
  eng::PublisherSdk::Get().GameFinished(GetScore());
  // A challenge's score is not a regular game's: it stays off the leaderboard.
  if (IsRegularGame() && Global::Social()) Global::Social()->UploadHighScore(GetScore());
  // A challenge never writes the regular game's level or its saved game.
  if (IsRegularGame()) {
    if (BoardRecorder* recorder = BoardRecorder::registered) recorder->GameEnded();
    if (BoardLevels* levels = Levels()) levels->SetCurrentLevel(levels->GetCurrentLevel());
    ResetGame();
  }
  Global::GameSessionComplete();
  StartRoutine(RandomExplode());
}

bool GameManager::SkipAsked() {
  auto& in = eng::engine().input();
  return (in.touchCount() > 0 && in.GetTouch(0).phase == eng::TouchPhase::Began) || in.GetKeyDown(eng::Key::Return) ||
         in.GetKeyDown(eng::Key::Space) || in.GetButtonDown(eng::PadButton::A);
}

eng::Routine GameManager::RandomExplode() {
  co_await eng::EndOfFrame{};
  cardStore.clear();
  for (auto* go : eng::engine().FindGameObjectsWithTag("Card")) cardStore.push_back(go);
  auto store = cardStore;
  const float mean = (play.timeRange[0] + play.timeRange[1]) / 2;
  const float whole = mean * static_cast<float>(store.size());
  const float pace = play.loseFlipSeconds > 0 && whole > play.loseFlipSeconds ? play.loseFlipSeconds / whole : 1;
  flippingAway_ = true;
  skipFlips_ = false;
  for (auto& go : store) {
    // Skipped, the rest go at once, quietly: one burst for them all, not forty.
    if (go)
      if (Card* c = go->GetComponent<Card>()) c->GameOver(skipFlips_);
    // Drawn even when skipped, so a tap changes no later draw.
    const float pause = eng::rng().Range(play.timeRange[0], play.timeRange[1]) * pace;
    if (!skipFlips_) co_await eng::Seconds{pause};
  }
  co_await eng::Seconds{skipFlips_ ? std::min(play.waitTime, kSkippedWait) : play.waitTime};
  flippingAway_ = false;
  if (auto* hud = Hud()) hud->DisplayLoseMenu();
}

void GameManager::RestartGame() {
  if (IsRegularGame()) ResetGame();
  if (LevelManager* loader = LvlMan ? LvlMan.get() : Global::Scenes()) loader->LoadGame();
  eng::PublisherSdk::Get().GameFinished(GetScore());
}

void GameManager::ResetGame() {
  // A new game must not undo into the one before it. The snapshots go first:
  // killed in between, the next launch then resumes the old game without
  // undos rather than a new game that undoes into the old one.
  DiscardUndoSnapshots();
  SaveGameSystem::DeleteSave("FirstUndo");
  SaveGameSystem::DeleteSave("SecondUndo");
  BoardLevels* levels = Levels();
  // The day's next game (practice) is dealt from the same start as the first.
  if (SaveGameSystem::SaveGame(!DailyDeal::day.empty() ? MainSave::GetDailyStart()
                                                       : ResetRecord(GetMultiplier(), levels ? levels->GetCurrentLevel() : 1),
                               "MainSave"))
    LandPayouts();
  onGameReset.Invoke();
}

}  // namespace cascade
