// A card's way out of its column: a 2048's celebration and clear, and any
// card flipping away (a bomb, the second chance, a lost game).
#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/board_services.hpp"
#include "board/card.hpp"
#include "board/game_manager.hpp"
#include "feedback/feedback.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/renderers.hpp"
#include "platform/tween/tween.hpp"

namespace cascade {

namespace {
GameManager* GM() { return GameManager::instance.get(); }
}  // namespace

// ---------------------------------------------------------------- 2048

void Card::CheckFlip() {
  if (value < kTopValue) return;
  if (auto* gm = GM()) ++gm->reached2048;
  if (Card* a = cardAbove.get()) {
    a->ReactivateBox();
    a->DisableGlow();
  }
  clearWaitTime = 0;
  // The column stays busy from here, not only from the celebration's start:
  // a card taken while the celebration waits would lie outside the clear.
  awaiting2048_ = true;
  if (auto* gm = GM()) gm->SetColumnBusy(column, true);
  if (auto* popups = Singleton<BoardPopups>::instance())
    popups->ShowVisual2048(this);
  else
    Visualize2048();
}

void Card::Visualize2048() {
  auto* gm = GM();
  awaiting2048_ = false;
  if (Card* a = cardAbove.get()) a->StartRoutine(a->ClearRow());
  ChangeOrder(0);
  // It spins and zooms over the board, so it draws above every card there;
  // its `order` stays low, since the rules still read it.
  int top = kCelebrationOrder;
  for (const Card* c : eng::engine().FindObjectsOfType<Card>())
    if (c != this) top = std::max(top, c->DrawOrder() + 3);
  SetDrawOrder(top);
  if (anim) anim->SetEnabled(false);
  if (gm) gm->SetColumnBusy(column, true);
  DeactivateBox();
  auto& tr = transform();
  eng::tween::Rotate(tr, {0, 360.0f * Flips, 0}, FlipTime, eng::RotateMode::FastBeyond360);
  eng::tween::Move(tr, {0, 0, 0}, FlipTime);
  float s = tr.localScale.x * ZoomScale;
  eng::tween::Scale(tr, {s, s, s}, FlipTime).OnComplete([this] {
    transform().SetPosition({0, 0, 0});
    transform().localRotation = {};
    eng::tween::ShakeScale(transform(), ExplosionDelay, 0.1f, 2, 0, true);
    Invoke("FlipCard2048", [this] { FlipCard2048(); }, ExplosionDelay);
  });
}

void Card::FlipCard2048() {
  auto* gm = GM();
  if (auto tmpl = cardBack) {
    auto* backObj = eng::engine().Instantiate(tmpl, transform().position());
    backObj->transform().localScale = transform().localScale;
    if (auto* back = backObj->GetComponent<BoardCardBack>()) {
      back->SetExplodeColor(BodyColor());
      back->SetOrder(DrawOrder());
      back->RemoveCard2048();
    }
  }
  if (Global::instance) {
    if (auto* h = Haptics()) h->Vibrate2048();
    if (auto* s = Sound()) s->Merge2048();
  }
  if (gm && value > 9 && !gm->endGame) {
    gm->SetColumnBusy(column, false);
    if (gm->play.VFX2048MergeWithScore) gm->IncrementMultiplier();
  }
  RemoveCard(true);
}

eng::Routine Card::ClearRow() {
  GameManager::RemovalGuard busy(GM());
  co_await eng::Seconds{clearWaitTime};
  if (anim) {
    StartFlipCard();
    if (Card* a = cardAbove.get()) a->StartRoutine(a->ClearRow());
  } else {
    ReactivateBox();
    DisableGlow();
    if (auto* gm = GM()) gm->SetColumnSize(column, 0);
  }
}

void Card::StartFlipCard() {
  if (auto* gm = GM()) gm->RemovalStarted();  // until FlipCard takes the card away
  flipping_ = true;
  if (anim && anim->HasState("Card Flip"))
    anim->Play("Card Flip");
  else
    FlipCard();
}

void Card::GameOver(bool quiet) {
  quietFlip_ = quiet;
  StartFlipCard();
}

eng::Color Card::BodyColor() const { return body ? body->color : eng::Color::White(); }

void Card::FlipCard() {
  auto* gm = GM();
  if (flipping_ && gm) gm->RemovalEnded();
  flipping_ = false;
  if (auto tmpl = cardBack) {
    auto* backObj = eng::engine().Instantiate(tmpl, transform().position());
    backObj->transform().localScale = backObj->transform().localScale * ZoomScale;
    if (auto* back = backObj->GetComponent<BoardCardBack>()) back->StartExplode(order, BodyColor());
  }
  if (Global::instance && !quietFlip_) {
    if (auto* h = Haptics()) h->Vibrate2048();
    if (auto* s = Sound()) s->Merge2048();
  }
  if (gm && value > 9 && !gm->endGame) {
    gm->SetColumnBusy(column, false);
    gm->IncrementMultiplier();
  }
  RemoveCard(false);
}

void Card::RemoveCard(bool visual2048) {
  if (visual2048)
    if (auto* popups = Singleton<BoardPopups>::instance()) popups->OnComplete(this);
  eng::engine().Destroy(gameObject());
}

}  // namespace cascade
