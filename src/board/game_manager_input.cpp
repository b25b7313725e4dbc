// The touch: picking a card up, dragging it, and the drop test on release.
// Keys and the controller play through the same drop test and turn.
#include <algorithm>
#include <optional>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "feedback/feedback.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/event_system.hpp"

namespace cascade {

// Turns touches, keys and pad buttons into moves. CheckInput carries a touch over many frames,
// while DropFrontOn picks up, carries and drops the front card in one call; both end in Drop,
// which either resets the card or plays the turn. They share the drag state: a set targetShape
// means a card is held and blocks another pick-up. ReleaseHeld must come after Drop, since the
// deal inside Drop reads the held card from that state.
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
  if (began) keyColumn = -1;  // playing by touch again
  CheckKeys(*cam);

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
        if (play.moveCards || onHold) {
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
  if (drag.isDragging && drag.lastTime > play.holdTime && held) {
    eng::Vec3 at = cam->ScreenToWorldPoint({p.x, p.y, 40}) + eng::Vec3::Up() * play.pointerOffset;
    drag.targetShape->transform().SetPosition(at);
    held->isDragged = true;
  }
  if (!ended) return;
  // A touch shorter than the hold time was a tap: nothing moves.
  if (drag.lastTime > play.holdTime && drag.isDragging && held) Drop(held);
  ReleaseHeld();
}

namespace {

eng::Vec2 ScreenOf(eng::Camera& cam, eng::Vec3 world) {
  eng::Vec3 s = cam.WorldToScreenPoint(world);
  return {s.x, s.y};
}

// The HUD controls the keys stand for, pressed as a tap on them would be.
struct KeyControl {
  eng::Key key;
  eng::Key alsoKey;
  eng::PadButton pad;
  const char* control;
};
constexpr KeyControl kKeyControls[] = {
    {eng::Key::U, eng::Key::Unknown, eng::PadButton::Y, "UndoButton"},
    {eng::Key::P, eng::Key::Space, eng::PadButton::Start, "PauseButton"},
};

}  // namespace

void GameManager::CheckKeys(eng::Camera& cam) {
  auto* events = eng::EventSystem::current();
  if (!events) return;
  eng::Ref<GameManager> self(this);
  // Whatever lies over the front card (a popup's dim, a panel, the advert)
  // has the keys, as it would have a touch there, even when no flag says so.
  events->LendKeys(this, [self] {
    GameManager* gm = self.get();
    return gm && !gm->BlockInput && !gm->IsDeadEnd && !gm->drag.targetShape && !gm->FrontCardCovered();
  });
  // Letters typed into a field (the developer panel's) are not moves.
  eng::InputField* typing = events->focusedInput();
  auto& in = eng::engine().input();
  if ((typing && typing->isFocused()) || drag.targetShape || FrontCardCovered()) {
    events->SetWorldFocus(std::nullopt);
    return;
  }
  for (int c = 0; c < kColumns; ++c)
    if (in.GetKeyDown(static_cast<eng::Key>(static_cast<int>(eng::Key::Num1) + c))) DropFrontOn(c);
  if (in.GetKeyDown(eng::Key::D)) DropFrontOn(-1);
  if (in.GetKeyDown(eng::Key::Left) || in.GetKeyDown(eng::Key::Right)) {
    int step = in.GetKeyDown(eng::Key::Right) ? 1 : -1;
    keyColumn = keyColumn < 0 ? 0 : std::clamp(keyColumn + step, 0, kColumns - 1);
  }
  if (in.GetKeyDown(eng::Key::Return)) {
    if (keyColumn < 0)
      keyColumn = 0;  // the first press shows the choice; the next one drops
    else
      DropFrontOn(keyColumn);
  }
  for (const KeyControl& k : kKeyControls) {
    bool down = (in.GetKeyDown(k.key) && !in.Reserved(k.key)) || in.GetButtonDown(k.pad) || (k.alsoKey != eng::Key::Unknown && in.GetKeyDown(k.alsoKey)) ||
                (k.key == eng::Key::U && in.GetKeyDownWithCtrl(eng::Key::Z));
    eng::GameObject* go = down ? eng::engine().Find(k.control) : nullptr;
    if (go) events->Press(go->GetComponent<eng::Selectable>());
  }
  ShowKeyColumn(cam);
}

// The ring spans the chosen column from its base to its last card.
void GameManager::ShowKeyColumn(eng::Camera& cam) {
  auto* events = eng::EventSystem::current();
  Card* base = keyColumn >= 0 ? defaultSlots[keyColumn].get() : nullptr;
  Card* last = keyColumn >= 0 ? slots[keyColumn].get() : nullptr;
  if (!base && !last) {
    if (events) events->SetWorldFocus(std::nullopt);
    return;
  }
  std::optional<eng::Rect2> span;
  // In an empty column both can be the same card, and the span is then just that card's box.
  for (Card* c : {base, last}) {
    if (!c) continue;
    eng::Vec3 at = c->transform().position();
    eng::Vec3 half{c->boxSize.x * 0.5f, c->boxSize.y * 0.5f, 0};
    eng::Vec2 lo = ScreenOf(cam, at - half), hi = ScreenOf(cam, at + half);
    // Sorted per axis because the projection may turn the world's lower corner into the larger
    // screen coordinate.
    eng::Rect2 r{{std::min(lo.x, hi.x), std::min(lo.y, hi.y)}, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)}};
    span = span ? eng::Rect2{{std::min(span->min.x, r.min.x), std::min(span->min.y, r.min.y)},
                             {std::max(span->max.x, r.max.x), std::max(span->max.y, r.max.y)}}
                : r;
  }
  if (events) events->SetWorldFocus(span);
}

bool GameManager::FrontCardCovered() const {
  eng::Camera* cam = eng::Camera::main();
  auto* events = eng::EventSystem::current();
  if (!cam || !events || deckCardSlot.empty() || !deckCardSlot[0]) return false;
  // The deck's own place: a card on its way in counts as there.
  return events->Raycast(ScreenOf(*cam, deckCardSlot[0]->transform().position())) != nullptr;
}

bool GameManager::DropFrontOn(int column) {
  eng::Camera* cam = eng::Camera::main();
  if (!cam || drag.targetShape || deckCardSlot.empty() || !deckCardSlot[0] || deckCardSlot[0]->cards.empty())
    return false;
  Card* card = deckCardSlot[0]->cards.front().get();
  if (!card || card->activated) return false;
  eng::Transform* target = column < 0 ? (discardB ? &discardB->transform() : nullptr)
                           : column < kColumns && slots[column] ? &slots[column]->transform()
                                                                : nullptr;
  if (!target) return false;
  // Where a touch on the front card would land is where a key may act.
  auto* events = eng::EventSystem::current();
  if (FrontCardCovered() || (events && events->Raycast(ScreenOf(*cam, card->transform().position())))) return false;

  // Picked up as the touch picks it, carried to where a finger aimed at the
  // target would leave it, and released there.
  drag.targetScript = card;
  drag.targetShape = card->gameObject();
  drag.isDragging = true;
  card->gameObject()->transform().SetParent(nullptr);
  eng::Vec3 up = eng::Vec3::Up() * play.pointerOffset;
  eng::Vec2 finger = ScreenOf(*cam, target->position() - up);
  card->gameObject()->transform().SetPosition(cam->ScreenToWorldPoint({finger.x, finger.y, 40}) + up);
  Drop(card);
  ReleaseHeld();
  return true;
}

void GameManager::RefuseDrop(Card& held) {
  held.Refuse();
  if (auto* s = Sound()) s->Refuse();
  if (auto* v = Haptics()) v->VibrateRefuse();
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
    // Aimed at a column that cannot take it (full with no match, or busy): say so.
    if (onBoard && h && h->column >= 0) RefuseDrop(*held);
    return;
  }
  if (r->gameObject()->CompareTag("Discard")) {
    auto* pile = r->gameObject()->GetComponent<BoardDiscardPile>();
    // A refused drop (full, or in the cooldown) sounds nothing and takes no undo step.
    if (!pile || !pile->Takes()) {
      held->Reset();
      RefuseDrop(*held);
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
