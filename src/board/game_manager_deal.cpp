// Dealing: the spawn decks, the value draw, high cards, the custom deal list,
// and the deal that closes every turn.
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderers.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/graphic.hpp"

namespace cascade {

// Closes a turn. It reads the dropped card from drag, so Drop must call it before ReleaseHeld
// clears that state. The dead-end test comes last because it judges the columns against the front
// card just dealt.
void GameManager::CardSpawn() {
  PlayCardSpawnCheck(drag.targetScript.get());
  if (dealing.spawnCards) SpawnCardBoard();
  CheckGameOver();
}

// Empties and redeals the decks only. Column slots, sizes and locks stay as they are, so Undo and
// LoadSaveGame run ClearBoard first when a rebuild has failed.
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

// The roll's upper limit follows highestValue, so the range of the draw depends on the best card
// so far.
int GameManager::DrawTableValue() {
  return TableValue(dealing.spawnChances, eng::rng().Range(0, TableRollLimit(highestValue)));
}

// Picks the source of the next card in order: the challenge's own sequence, then the custom list,
// then overrideVal, then a random draw. An overrideVal of -1 means no override, and the first two
// sources ignore it.
void GameManager::SpawnCard(int index, int overrideVal) {
  if (index < 0 || index >= static_cast<int>(deckCardSlot.size()) || !deckCardSlot[index]) return;
  Deck* deck = deckCardSlot[index].get();
  if (BoardChallenge* challenge = Challenge()) {
    if (challenge->CurrentGameOver()) {
      // The budget is spent: the deck stays short, and the deal after the
      // refused one asks for the result.
      if (challenge->TurnsRemaining() < 0) challenge->ShowResult();
      challenge->CountDeal();
      return;
    }
    eng::Log::Info("Spawning Card");
    if (!challenge->RandomSpawn()) {
      deck->SpawnCard(cardTemplate, challenge->NextSpawnCard());
      return;
    }
    challenge->CountDeal();
  }
  if (customSpawnCard) {
    if (customSpawnCount > 0) {
      // The count runs down while the index runs up: with three cards, counts 3, 2, 1 give k = 0,
      // 1, 2. A type list shorter than the values falls back to Normal.
      std::size_t k = customSpawnCards.size() - static_cast<std::size_t>(customSpawnCount);
      --customSpawnCount;
      CardType type = customSpawnCardTypes && k < customSpawnCardTypes->size() ? (*customSpawnCardTypes)[k]
                                                                               : CardType::Normal;
      deck->SpawnCard(cardTemplate, customSpawnCards[k], type);
      return;
    }
    // The list is dropped on the first deal after its last card, and that same deal goes on to an
    // ordinary draw.
    customSpawnCard = false;
  }
  int value = overrideVal;
  // A spawnEqual of zero or more draws evenly from 1 to 6, as the upper bound is exclusive; a
  // negative one uses the weighted table.
  if (value == -1) value = dealing.spawnEqual >= 0 ? GetRandomCardValue() : DrawTableValue();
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

// Replaces a played card in the deck it came from. A null card, or one whose deck is not in
// deckCardSlot, deals nothing and leaves the high card counter alone.
void GameManager::PlayCardSpawnCheck(Card* card) {
  if (!card) return;
  Deck* deck = card->GetSpawnDeck();
  int i = -1;
  for (int k = 0; k < static_cast<int>(deckCardSlot.size()); ++k)
    if (deckCardSlot[k].get() == deck) i = k;
  if (!deck || i < 0) return;
  deck->RemoveCardFromDeck(card);
  int o = -1;
  // Top-up deals do not count towards the high card; only replacements do.
  if (dealing.spawnHighCards) {
    hCCounter += 1;
    if (hCCounter >= dealing.highCardsTrigger) {
      // Reset even when HighCardDraw gives no bounds: o then stays -1, and the next try waits a
      // full highCardsTrigger replacements.
      hCCounter = 0;
      if (auto bounds = HighCardDraw(dealing.highCardsRange, highestValue)) o = eng::rng().Range(bounds->first, bounds->second);
    }
  }
  SpawnCard(i, o);
}

// Creates a card on top of a column's last card and lets the overlap test find its target, then
// merges it as Drop does.
void GameManager::SpawnCardBoard() {
  if (!cardTemplate) return;
  int value = DrawTableValue();
  int c = eng::rng().Range(0, kColumns - 1);  // never the last column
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
  if (BoardChallenge* challenge = Challenge()) {
    if (CardsCount) CardsCount->text = std::to_string(challenge->CardsRemaining());
    return;
  }
  if (!IsRegularGame() || !dealing.EnablePowerUpPopups) return;
  const CardTypeInfo* info = InfoOf(type);
  const char* key = info ? info->introducedKey : nullptr;
  if (!key || eng::PlayerPrefs::GetInt(key, 0) == 1) return;
  if (auto* popups = Popups()) popups->ShowPowerupPanel(type);
}

void GameManager::SetCustomSpawnCards(std::vector<int> newCards, std::optional<std::vector<CardType>> newCardTypes) {
  customSpawnCard = true;
  // Counted before the move below, which may leave newCards empty. An empty list is harmless: the
  // next SpawnCard clears the flag and draws as usual.
  customSpawnCount = static_cast<int>(newCards.size());
  customSpawnCards = std::move(newCards);
  customSpawnCardTypes = std::move(newCardTypes);
}

void GameManager::RefreshCard() {
  if (!deckCardSlot.empty() && deckCardSlot[0]) deckCardSlot[0]->RefreshCards();
  // New values can leave the front card nowhere to go, as a move can.
  CheckGameOver();
}

}  // namespace cascade
