#include "board/deck.hpp"

#include <algorithm>

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/card.hpp"
#include "board/game_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderers.hpp"
#include "progression/level_system.hpp"
#include "themes/theme_selector.hpp"

namespace cascade {

void Deck::Start() {
  if (Global::Themes()) {
    Global::Themes()->OnThemeSet.Subscribe([this](const Theme& t) { UpdateTheme(t); }, this);
    UpdateTheme(Global::Themes()->GetCurrentTheme());
  }
}

void Deck::UpdateTheme(const Theme& theme) {
  if (body) body->color = theme.CardBackColor;
}

void Deck::Init() { anim = GetComponent<eng::Animator>(); }

void Deck::SpawnCard(const eng::PrefabRef& tmpl, int val) {
  auto* lvl = Singleton<LevelSystem>::instance();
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
  go->transform().SetPosition({100, 1, 1});  // parked out of view until its flip
  if (auto* gm = GameManager::instance.get()) gm->OnCardSpawn(card->Type);
  if (card->box) card->box->SetEnabled(false);
  StartFlip();
}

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
}

void Deck::RemoveCardFromDeck(Card* card) {
  auto it = std::find_if(cards.begin(), cards.end(), [&](const eng::Ref<Card>& c) { return c.get() == card; });
  if (it != cards.end()) cards.erase(it);
  PushCard(card);
}

void Deck::RefreshCards() {
  for (auto& c : cards)
    if (c) c->RefreshCard();
}

bool Deck::LoadCard(const eng::PrefabRef& tmpl, const std::vector<std::string>& vals, std::size_t index,
                    const std::vector<std::string>& types, std::size_t typeIndex) {
  for (;;) {
    if (index >= vals.size()) return false;
    auto v = ParseInt(vals[index]);
    if (!v) return false;
    auto* go = eng::engine().Instantiate(tmpl, transform().position());
    Card* card = go->GetComponent<Card>();
    lastCard = card;
    std::optional<int> type = typeIndex < types.size() ? ParseInt(types[typeIndex]) : std::nullopt;
    card->InitValue(*v, this, static_cast<CardType>(type.value_or(-1)));
    cards.push_back(card);
    if (static_cast<int>(cards.size()) >= limit) {
      if (card->box) card->box->SetEnabled(false);
      return true;
    }
    PushCard(card);
    ++index;
    ++typeIndex;
  }
}

eng::GameObject* Deck::Discard() const {
  return !cards.empty() && cards.front() ? cards.front()->gameObject() : nullptr;
}

Card* Deck::GetNextCard() const { return cards.size() > 1 ? cards.front().get() : nullptr; }

std::string Deck::GetCards() const {
  if (cards.empty()) return "1";
  std::string s;
  for (auto& c : cards) s += "," + std::to_string(c ? c->value : 1);
  return s;
}

std::string Deck::GetCardTypes() const {
  if (cards.empty()) return ",-1,-1";
  std::string s;
  for (auto& c : cards) s += "," + std::to_string(c ? ToInt(c->Type) : -1);
  return s;
}

}  // namespace cascade
