#pragma once
// A spawn deck: the front card the player takes and the card behind it.
#include <string>
#include <vector>

#include "board/board_rules.hpp"
#include "board/card_type.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/prefab.hpp"

namespace eng {
class SpriteRenderer;
class TextMesh;
class Animator;
class GameObject;
}  // namespace eng

namespace cascade {

class Card;
struct BoardLook;

class Deck : public eng::Component {
 public:
  eng::Ref<eng::SpriteRenderer> body;
  int limit = 2;
  eng::Vec3 pushDir{1.5f, 0, 0};
  eng::Ref<eng::Animator> anim;
  eng::Ref<Card> lastCard;
  std::vector<eng::Ref<Card>> cards;  // front first; does not own the cards
  // How the cards behind the front one are drawn, and the caption under them.
  float waitingScale = 0.8f;
  float waitingAlpha = 0.5f;
  eng::Ref<eng::TextMesh> caption;

  void Start() override;
  // A touch on a waiting card nudges the front card instead.
  void Update() override;
  void UpdateTheme(const BoardLook& look);
  void Init();
  void SpawnCard(const eng::PrefabRef& tmpl, int val);
  void SpawnCard(const eng::PrefabRef& tmpl, int val, CardType cardType);
  void StartFlip();
  void CallSpawnCard();
  void Reset();
  void PushCard(Card* card);
  void RemoveCardFromDeck(Card* card);
  void RefreshCards();
  // Rebuilds the deck from saved cards, front first, until it holds limit
  // cards; false when they run out first.
  bool LoadCard(const eng::PrefabRef& tmpl, const std::vector<CardFace>& saved);
  void ClearCardsList() { cards.clear(); }
  eng::GameObject* Discard() const;
  Card* GetNextCard() const;
  // The live cards, front first.
  std::vector<CardFace> Faces() const;
  std::string GetCards() const;
  std::string GetCardTypes() const;

 private:
  // Front card full size, the others drawn as waiting.
  void UpdateLooks(bool animate);
};

}  // namespace cascade
