#pragma once
// The back of a card that flips away; it bursts and goes.
#include <vector>

#include "board/board_services.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace eng {
class SpriteRenderer;
class Animator;
}  // namespace eng

namespace cascade {

class CardBack : public BoardCardBack {
 public:
  eng::Ref<eng::SpriteRenderer> cardBackSprite;
  std::vector<eng::Ref<eng::SpriteRenderer>> logo;
  eng::Color explodeCol = eng::Color::Clear();
  eng::Ref<eng::Animator> anim;
  eng::Ref<eng::SpriteRenderer> body;

  void StartExplode(int order, eng::Color eCol) override;
  void SetExplodeColor(eng::Color color) override { explodeCol = color; }
  void SetOrder(int order) override;
  void RemoveCard();
  void RemoveCard2048() override;

 private:
  void Burst(bool attract);
};

}  // namespace cascade
