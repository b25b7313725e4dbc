#pragma once
// A spawn deck: the front card the player takes and the card behind it.
#include <string>
#include <vector>

#include "board/card_type.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/prefab.hpp"

namespace eng {
class SpriteRenderer;
class Animator;
class GameObject;
}  // namespace eng

namespace cascade {

class Card;
class Theme;

class Deck : public eng::Component {
 public:
  eng::Ref<eng::SpriteRenderer> body;
  int limit = 2;
  eng::Vec3 pushDir{1.5f, 0, 0};
  eng::Ref<eng::Animator> anim;
  eng::Ref<Card> lastCard;
  std::vector<eng::Ref<Card>> cards;  // front first; does not own the cards

  void Start() override;
  void UpdateTheme(const Theme& theme);
  void Init();
  void SpawnCard(const eng::PrefabRef& tmpl, int val);
  void SpawnCard(const eng::PrefabRef& tmpl, int val, CardType cardType);
  void StartFlip();
  void CallSpawnCard();
  void Reset();
  void PushCard(Card* card);
  void RemoveCardFromDeck(Card* card);
  void RefreshCards();
  // Rebuilds from saved text; false when a value piece is not an integer.
  bool LoadCard(const eng::PrefabRef& tmpl, const std::vector<std::string>& vals, std::size_t index,
                const std::vector<std::string>& types, std::size_t typeIndex);
  void ClearCardsList() { cards.clear(); }
  eng::GameObject* Discard() const;
  Card* GetNextCard() const;
  std::string GetCards() const;
  std::string GetCardTypes() const;
};

}  // namespace cascade
