// The touch: picking a card up, dragging it, and the drop test on release.
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "feedback/feedback.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/event_system.hpp"

namespace cascade {

void GameManager::ReleaseHeld() { drag = DragState{}; }

void GameManager::Recorded(const std::string& action) {
  if (BoardRecorder* recorder = BoardRecorder::registered; recorder && IsRegularGame()) recorder->Played(action);
}

void GameManager::CheckInput() {
  if (IsDeadEnd) return;
  auto& input = eng::engine().input();
  eng::Vec2 p;
  bool began = false, ended = false;
  if (input.touchCount() > 0) {
    eng::Touch t = input.GetTouch(0);
    p = t.position;
    began = t.phase == eng::TouchPhase::Began;
    ended = t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled;
  }
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;

  // A touch that lands on the interface is the interface's.
  auto* events = eng::EventSystem::current();
  if (began && !drag.targetShape && !(events && events->IsPointerOverUI())) {
    eng::Vec3 world = cam->ScreenToWorldPoint({p.x, p.y, 0});
    if (eng::Collider2D* hit = eng::engine().physics().OverlapPoint(world.xy())) {
      eng::GameObject* go = hit->gameObject();
      Card* card = go->GetComponent<Card>();
      if (go->CompareTag("Card") && card) {
        drag.targetScript = card;
        bool onHold = card->cardAbove && card->cardAbove->gameObject()->CompareTag("Hold");
        if (moveCards || onHold) {
          card->ReactivateAboveBox();
          drag.isDragging = true;
          drag.targetShape = go;
          go->transform().SetParent(nullptr);
          if (card->activated) ChangeScore(-card->TrueValue());
        } else if (!card->activated) {
          drag.isDragging = true;
          drag.targetShape = go;
          go->transform().SetParent(nullptr);
        }
      } else if (auto* pile = go->GetComponent<BoardDiscardPile>()) {
        bool taken = false;
        if (pile->IsClickable() && !deckCardSlot.empty() && deckCardSlot[0])
          if (eng::GameObject* front = deckCardSlot[0]->Discard()) taken = pile->Discard(front->transform());
        // A tap on any pile with used slots takes the refill on offer.
        if (pile->GetCount() > 0 && pile->CanWatchAdVideo()) {
          pile->WatchRewardVideo();
          taken = true;
        }
        if (taken) Recorded("tap " + go->name);
      } else if (auto* refresh = go->GetComponent<BoardCardRefresh>()) {
        eng::Log::Info("CardRefresh found");
        Recorded("tap " + go->name);
        refresh->OnRefreshClick();
      }
    }
  }

  if (!drag.targetShape) return;
  drag.lastTime += eng::time().deltaTime;
  Card* held = drag.targetScript.get();
  if (drag.isDragging && drag.lastTime > holdTime && held) {
    eng::Vec3 at = cam->ScreenToWorldPoint({p.x, p.y, 40}) + eng::Vec3::Up() * pointerOffset;
    drag.targetShape->transform().SetPosition(at);
    held->isDragged = true;
  }
  if (!ended) return;
  // A touch shorter than the hold time was a tap: nothing moves.
  if (drag.lastTime > holdTime && drag.isDragging && held) Drop(held);
  ReleaseHeld();
}

void GameManager::Drop(Card* held) {
  held->isDragged = false;
  std::vector<eng::Collider2D*> results;
  int n = held->box ? eng::engine().physics().OverlapCollider(*held->box, held->collideLayers, results,
                                                              kMaxDropResults)
                    : 0;
  // Only the first overlap counts, however many there are.
  eng::Collider2D* r = n > 0 ? results[0] : nullptr;
  bool onBoard = r && r->gameObject()->layer == kBoardLayer;
  Card* h = r ? r->gameObject()->GetComponent<Card>() : nullptr;
  int index = MaxColumnSize;
  bool canMerge = false;
  if (onBoard) {
    index = h ? h->Index : 0;
    canMerge = h && EqualOrHeldWild(held->Face(), h->Face());
  }
  bool isFree = !(n > 0 && h && h->column >= 0 && h->column < kColumns && lockCards[h->column]);
  bool accepted = n > 0 && isFree && onBoard && (index < MaxColumnSize || canMerge);
  if (!accepted) {
    held->Reset();
    return;
  }
  if (r->gameObject()->CompareTag("Discard")) {
    auto* pile = r->gameObject()->GetComponent<BoardDiscardPile>();
    if (!pile || pile->IsDeplete()) {
      held->Reset();
    } else {
      if (auto* s = Sound()) s->Discard();
      if (auto* v = Haptics()) v->VibrateDiscard();
      Advance();
      if (pile->Discard(held->transform())) {
        Recorded("drag discard");
        CardSpawn();
      } else {
        held->Reset();
      }
    }
  } else if (!r->gameObject()->CompareTag("Hold") && h) {
    if (h->column < 0) {
      held->Reset();
    } else {
      lockCards[h->column] = true;
      held->Activate();
    }
  }
  if (h && h->column != -1) {
    Recorded("drag " + std::to_string(h->column));
    Advance();
    held->CheckMergeCard(h, true);
    int points = GetMergePoints(held, h);
    if (BoardLevels* levels = Levels()) levels->AddScore(points);
    CardSpawn();
  }
}

}  // namespace cascade
