/*
 * Tints a card's back to the current theme, starts its animation, and in the end swaps the object
 * for an explosion effect. StartExplode or SetExplodeColor must supply the burst colour before a
 * removal method runs, since Burst passes on whatever is stored, clear by default.
 */
#include "progression/card_back.hpp"

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "board/templates.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/renderers.hpp"
#include "progression/explosion.hpp"
#include "themes/theme_selector.hpp"

namespace cascade {

void CardBack::StartExplode(int order, eng::Color eCol) {
  anim = GetComponent<eng::Animator>();
  SetOrder(order);
  explodeCol = eCol;
  if (cardBackSprite && Global::Themes())
    cardBackSprite->color = Global::Themes()->GetCurrentTheme().CardBackColor;
  if (anim) anim->SetTrigger("Explode");
}

void CardBack::SetOrder(int order) {
  body = GetComponent<eng::SpriteRenderer>();
  if (body) body->sortingOrder = order;
  // The logo parts sort one step above the back, so order 10 puts them at 11, drawn over it.
  for (auto& l : logo)
    if (l) l->sortingOrder = order + 1;
}

void CardBack::Burst(bool attract) {
  std::string name = Global::Themes()
                         ? Global::Themes()->GetCurrentTheme().CardExplosion
                         : std::string("CardExplosion");
  if (auto tmpl = Templates::Find(name)) {
    auto* fx = eng::engine().Instantiate(tmpl, transform().position());
    if (auto* e = fx->GetComponent<Explosion>()) e->Explode(explodeCol, attract);
  }
}

void CardBack::RemoveCard() {
  Burst(false);
  eng::engine().Destroy(gameObject());
}

void CardBack::RemoveCard2048() {
  auto* gm = GameManager::instance.get();
  bool w = gm && gm->play.VFX2048MergeWithScore;
  Burst(w);
  // Without the attracting burst, the multiplier is animated directly from here.
  if (!w && gm) gm->AnimateMultiplier();
  eng::engine().Destroy(gameObject());
}

}  // namespace cascade
