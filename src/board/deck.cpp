/*
 * Deals cards into a short row, front card first, and moves the row up as cards leave it.
 * SpawnCard adds a card at the back and starts its flip; Reset shifts the row and asks the game
 * manager about another card while the deck is under its limit. PushCard does the shifting and
 * works on lastCard, the newest card, so lastCard must be set before it runs. LoadCard rebuilds
 * the row from saved faces without StartFlip.
 */
#include "board/deck.hpp"

#include <algorithm>

#include "app/singleton.hpp"
#include "board/board_services.hpp"
#include "board/card.hpp"
#include "board/game_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderers.hpp"
#include "platform/ui/event_system.hpp"

namespace cascade {

void Deck::Start() {
  if (auto* themes = BoardThemes::registered.get()) {
    themes->OnLookSet([this](const BoardLook& look) { UpdateTheme(look); }, this);
    UpdateTheme(themes->CurrentLook());
  }
}

void Deck::Update() {
  auto& input = eng::engine().input();
  if (input.touchCount() == 0 || input.GetTouch(0).phase != eng::TouchPhase::Began || cards.size() < 2) return;
  auto* gm = GameManager::instance.get();
  if (!gm || gm->BlockInput || gm->IsDeadEnd) return;
  auto* events = eng::EventSystem::current();
  eng::Camera* cam = eng::Camera::main();
  if ((events && events->IsPointerOverUI()) || !cam) return;
  eng::Vec2 p = input.GetTouch(0).position;
  eng::Vec2 at = cam->ScreenToWorldPoint({p.x, p.y, 0}).xy();
  // Starts at 1 because the front card, at index 0, is the one to play and needs no nudge.
  for (std::size_t i = 1; i < cards.size(); ++i)
    if (cards[i] && cards[i]->Covers(at)) {
      if (Card* front = cards.front().get()) front->Nudge();
      return;
    }
}

void Deck::UpdateLooks(bool animate) {
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (Card* c = cards[i].get()) c->SetWaiting(i > 0, waitingScale, waitingAlpha, animate);
}

void Deck::UpdateTheme(const BoardLook& look) {
  if (body) body->color = look.CardBackColor;
  if (caption) {
    eng::Color c = look.SecondaryColor;
    c.a *= 0.75f;  // as quiet as the discard pile's caption
    caption->color = c;
  }
}

void Deck::Init() { anim = GetComponent<eng::Animator>(); }

// Without a level system the card is dealt as Normal.
void Deck::SpawnCard(const eng::PrefabRef& tmpl, int val) {
  auto* lvl = Singleton<BoardLevels>::instance();
  SpawnCard(tmpl, val, lvl ? lvl->GetCardTypeToSpawn() : CardType::Normal);
}

void Deck::SpawnCard(const eng::PrefabRef& tmpl, int val, CardType cardType) {
  auto* go = eng::engine().Instantiate(tmpl, transform().position());
  Card* card = go ? go->GetComponent<Card>() : nullptr;
  if (!card) {
    eng::Log::Error("Card template has no Card");
    return;
  }
  lastCard = card;
  card->InitValue(val, this, cardType);
  cards.push_back(card);
  // Runs after push_back, since a card's place in the list decides whether it looks waiting.
  UpdateLooks(false);
  go->transform().SetPosition({100, 1, 1});  // parked out of view until its flip
  if (auto* gm = GameManager::instance.get()) gm->OnCardSpawn(card->Type);
  // The drop box stays off until PushCard turns it on.
  if (card->box) card->box->SetEnabled(false);
  StartFlip();
}

// With no "Flip Spawn" state to play, the card is flipped at once, so dealing does not stall.
void Deck::StartFlip() {
  if (anim && anim->HasState("Flip Spawn"))
    anim->Play("Flip Spawn");
  else
    CallSpawnCard();
}

void Deck::CallSpawnCard() {
  if (lastCard) lastCard->SpawnFlip();
}

void Deck::Reset() {
  transform().localScale = eng::Vec3::One();
  if (static_cast<int>(cards.size()) < limit) {
    if (!cards.empty() && cards.front()) PushCard(cards.front().get());
    if (auto* gm = GameManager::instance.get()) gm->DeckSpawnCheck(this);
  }
}

// The argument only sets the distance; the card that moves is lastCard. If another card was taken,
// lastCard moves one pushDir, 1.5 by default. If the argument is lastCard itself, it moves by its
// place in the list: 1 step when it is alone, 0 when it was already erased.
void Deck::PushCard(Card* card) {
  Card* last = lastCard.get();
  if (!last) return;
  if (last->box) last->box->SetEnabled(true);
  int x = 1;
  if (card == last) {
    auto it = std::find_if(cards.begin(), cards.end(), [&](const eng::Ref<Card>& c) { return c.get() == last; });
    x = it == cards.end() ? 0 : static_cast<int>(it - cards.begin()) + 1;
  }
  last->Translate(pushDir * static_cast<float>(x));
  last->ChangeOrder(last->order);
  UpdateLooks(true);
}

// Erases before pushing, so PushCard no longer finds a taken lastCard and gives it a zero shift,
// and the looks follow the new front.
void Deck::RemoveCardFromDeck(Card* card) {
  auto it = std::find_if(cards.begin(), cards.end(), [&](const eng::Ref<Card>& c) { return c.get() == card; });
  if (it != cards.end()) cards.erase(it);
  PushCard(card);
}

void Deck::RefreshCards() {
  // A card discarded by a tap stays in the list; gone, or going at the end of
  // this frame, it is not dealt again.
  for (auto& c : cards)
    if (c && !c->gameObject()->destroying()) c->RefreshCard();
}

bool Deck::LoadCard(const eng::PrefabRef& tmpl, const std::vector<CardFace>& saved) {
  for (const CardFace& face : saved) {
    auto* go = eng::engine().Instantiate(tmpl, transform().position());
    Card* card = go->GetComponent<Card>();
    lastCard = card;
    card->InitValue(face.value, this, face.type);
    cards.push_back(card);
    // With a limit of 2, the first card is pushed forward and the second stops here, unpushed and
    // with its box off, as after a normal deal.
    if (static_cast<int>(cards.size()) >= limit) {
      if (card->box) card->box->SetEnabled(false);
      UpdateLooks(false);
      return true;
    }
    PushCard(card);
  }
  UpdateLooks(false);
  return false;
}

// Only looks up the front card; it stays in the list.
eng::GameObject* Deck::Discard() const {
  return !cards.empty() && cards.front() ? cards.front()->gameObject() : nullptr;
}

// Gives the front card, but only while another waits behind it; a single card yields null.
Card* Deck::GetNextCard() const { return cards.size() > 1 ? cards.front().get() : nullptr; }

std::vector<CardFace> Deck::Faces() const {
  std::vector<CardFace> faces;
  for (auto& c : cards)
    if (c) faces.push_back(c->Face());
  return faces;
}

std::string Deck::GetCards() const { return DeckText(Faces()); }

std::string Deck::GetCardTypes() const { return DeckTypeText(Faces()); }

}  // namespace cascade
