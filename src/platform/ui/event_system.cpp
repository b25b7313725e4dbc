#include "platform/ui/event_system.hpp"

#include <algorithm>
#include <cmath>
#include <vector>
#include <utility>

#include "platform/core/engine.hpp"
#include "platform/ui/canvas_walk.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/ui_space.hpp"

namespace eng {

namespace {

Ref<EventSystem>& CurrentRef() {
  static Ref<EventSystem> current;
  return current;
}

// The nearest enabled T on the hit object or above it.
template <class T>
T* HandlerOf(const Graphic* hit) {
  if (!hit) return nullptr;
  for (const Transform* t = &hit->transform(); t; t = t->parent())
    for (auto* c : t->gameObject()->GetComponents<T>())
      if (c->enabled()) return c;
  return nullptr;
}

}  // namespace

EventSystem* EventSystem::current() { return CurrentRef().get(); }

void EventSystem::OnEnable() { CurrentRef() = this; }

void EventSystem::OnDisable() {
  // Ends a press in progress without a click, so no control is left showing as pressed.
  Release(false, start_);
  // Another system may have become current since, and must stay so.
  if (CurrentRef().get() == this) CurrentRef().reset();
}

bool EventSystem::IsPointerOverUI() {
  // Makes the answer valid for this frame even when asked before the regular processing; the frame
  // check in Process stops the touch from being handled twice.
  Process();
  return overUI_;
}

const std::vector<EventSystem::Target>& EventSystem::Targets() const {
  Engine& e = Engine::Get();
  const std::pair now{e.time().frameCount, e.objectsGeneration()};
  if (e.frameRunning() && targetsAt_ == now) return targets_;
  targets_.clear();
  ApplyCanvasLayouts();
  WalkCanvases([&](const GraphicDraw& d) {
    if (d.blocksRaycasts && d.graphic->raycastTarget)
      targets_.push_back({const_cast<Graphic*>(d.graphic), d.rect, d.clipped, d.clip});
  });
  // Laying out the grids may have made or moved objects: stamp what they left.
  if (e.frameRunning())
    targetsAt_ = {e.time().frameCount, e.objectsGeneration()};
  else
    targetsAt_.reset();
  return targets_;
}

Graphic* EventSystem::Raycast(Vec2 p) const {
  const auto& targets = Targets();
  for (auto t = targets.rbegin(); t != targets.rend(); ++t)
    if (t->rect.Contains(p) && (!t->clipped || t->clip.Contains(p))) return t->graphic;
  return nullptr;
}

void EventSystem::Reset() {
  tracking_ = false;
  scroll_.reset();
  scrolling_ = false;
}

void EventSystem::Release(bool click, Vec2 pos) {
  if (Selectable* sel = pressed_.get()) {
    pressed_.reset();
    sel->pressed_ = false;
    sel->ApplyTint();
    sel->OnPointerUp(pos);
    ForgetTargets();
    if (click && sel->alive() && sel->IsInteractable() && HandlerOf<Selectable>(Raycast(pos)) == sel) {
      if (onClicked) onClicked(*sel);
      sel->OnClick();
    }
  }
  if (scroll_) scroll_->EndDrag();
  Reset();
  ForgetTargets();
}

void EventSystem::Process() {
  Engine& e = Engine::Get();
  auto frame = e.time().frameCount;
  if (processedFrame_ == frame) return;
  processedFrame_ = frame;

  Input& in = e.input();
  if (in.touchCount() == 0) {
    if (tracking_) Release(false, start_);
    overUI_ = false;
    return;
  }
  Touch t = in.GetTouch(0);
  Vec2 pos = t.position;
  if (tracking_ && t.fingerId != finger_) Release(false, pos);  // the tracked finger went away

  if (t.phase == TouchPhase::Began) {
    if (tracking_) Release(false, pos);
    tracking_ = true;
    finger_ = t.fingerId;
    start_ = pos;
    Graphic* hit = Raycast(pos);
    overUI_ = hit != nullptr;
    Canvas* canvas = hit ? hit->canvas() : nullptr;
    pixelThreshold_ = dragThreshold * (canvas ? canvas->scaleFactor() : 1.0f);
    Selectable* sel = HandlerOf<Selectable>(hit);
    bool live = sel && sel->IsInteractable();
    // A slider takes the drag itself; anything else inside a scroll view hands it on.
    if (!(live && dynamic_cast<Slider*>(sel))) scroll_ = HandlerOf<ScrollRect>(hit);
    if (focused_ && focused_.get() != sel) focused_->DeactivateInputField();
    if (live) {
      pressed_ = sel;
      sel->pressed_ = true;
      sel->ApplyTint();
      sel->OnPointerDown(pos);
      ForgetTargets();
    }
    return;
  }
  if (!tracking_) {
    overUI_ = false;
    return;
  }

  if (t.phase == TouchPhase::Canceled) {
    Release(false, pos);
    return;
  }
  if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Ended) {
    if (scroll_ && !scrolling_ && (pos - start_).Length() > pixelThreshold_) {
      // Becomes a scroll: the press is dropped without a click.
      if (Selectable* sel = pressed_.get()) {
        pressed_.reset();
        sel->pressed_ = false;
        sel->ApplyTint();
        sel->OnPointerUp(pos);
      }
      scrolling_ = true;
      scroll_->BeginDrag(pos);
    } else if (scrolling_ && scroll_) {
      scroll_->Drag(pos);
    } else if (pressed_) {
      pressed_->OnDrag(pos);
    }
    ForgetTargets();
  }
  if (t.phase == TouchPhase::Ended) Release(!scrolling_, pos);
}

// ---------------------------------------------------------------- keys

void EventSystem::LendKeys(Component* owner, std::function<bool()> wants) {
  keysOwner_ = owner;
  keysWanted_ = std::move(wants);
}

// The callback is asked on each call, so the keys come back as soon as it returns false; an empty
// one lends nothing.
bool EventSystem::KeysLent() const { return keysOwner_ && keysWanted_ && keysWanted_(); }

bool EventSystem::Reachable(const Selectable* sel) const {
  if (!sel || !sel->alive() || !sel->IsInteractable()) return false;
  auto* rect = sel->GetComponent<RectTransform>();
  // Only the centre is tested: a control with its middle covered or clipped is unreachable even if
  // its edges show.
  return rect && HandlerOf<Selectable>(Raycast(rect->ScreenCenter())) == sel;
}

namespace {

int OrderOf(const Selectable& sel) {
  auto* rect = sel.GetComponent<RectTransform>();
  return rect && rect->canvas() ? rect->canvas()->sortingOrder : 0;
}

}  // namespace

Selectable* EventSystem::TopMarked(bool Selectable::*mark) const {
  Selectable* best = nullptr;
  for (Selectable* sel : Engine::Get().FindObjectsOfType<Selectable>())
    if (sel->*mark && Reachable(sel) &&
        (!best || OrderOf(*sel) > OrderOf(*best) || (OrderOf(*sel) == OrderOf(*best) && sel->back && !best->back)))
      best = sel;  // of two defaults on one canvas, the one that closes it
  return best;
}

Selectable* EventSystem::Tabbed() const {
  std::vector<Selectable*> all;
  int top = 0;
  for (Selectable* sel : Engine::Get().FindObjectsOfType<Selectable>()) {
    if (dynamic_cast<InputField*>(sel) || !Reachable(sel)) continue;
    top = all.empty() ? OrderOf(*sel) : std::max(top, OrderOf(*sel));
    all.push_back(sel);
  }
  std::erase_if(all, [&](Selectable* s) { return OrderOf(*s) != top; });
  if (all.empty()) return nullptr;
  auto centre = [](Selectable* s) { return s->GetComponent<RectTransform>()->ScreenCenter(); };
  // Rows from the top (y up), left to right within a row.
  std::stable_sort(all.begin(), all.end(), [&](Selectable* a, Selectable* b) {
    Vec2 ca = centre(a), cb = centre(b);
    if (std::abs(ca.y - cb.y) > 1) return ca.y > cb.y;
    return ca.x < cb.x;
  });
  auto at = std::find(all.begin(), all.end(), focus_.get());
  return at == all.end() || std::next(at) == all.end() ? all.front() : *std::next(at);
}

bool EventSystem::Back() {
  Selectable* sel = TopMarked(&Selectable::back);
  if (!sel) return false;
  focus_.reset();
  return Press(sel);
}

void EventSystem::Update() {
  Process();
  if (Selectable* sel = pendingPress_.get()) {
    pendingPress_.reset();
    Press(sel);
  }
  Navigate();
}

void EventSystem::PressInNextUpdate(Selectable* sel) { pendingPress_ = sel; }

bool EventSystem::Press(Selectable* sel) {
  if (!Reachable(sel)) return false;
  // A press is a click whatever the device: whoever watches clicks hears it.
  if (onClicked) onClicked(*sel);
  sel->OnClick();
  ForgetTargets();
  return true;
}

std::optional<Rect2> EventSystem::FocusRect() const {
  if (Selectable* sel = focus_.get())
    if (auto* rect = sel->GetComponent<RectTransform>()) return rect->ScreenRect();
  // The key focus comes first; the world rect counts only while the keys are lent.
  if (worldFocus_ && KeysLent()) return worldFocus_;
  return std::nullopt;
}

// The nearest reachable control that way; with no focus yet, the one nearest
// the screen's centre on the top-most canvas (a popup's button before the HUD's).
Selectable* EventSystem::Next(Vec2 dir) const {
  Engine& e = Engine::Get();
  Selectable* from = focus_.get();
  // A focus has passed Reachable in Navigate, which requires a RectTransform, so the pointer is
  // not null here.
  Vec2 origin = from ? from->GetComponent<RectTransform>()->ScreenCenter() : e.screenSize * 0.5f;
  Selectable* best = nullptr;
  float bestScore = 0;
  int bestOrder = 0;
  for (Selectable* sel : e.FindObjectsOfType<Selectable>()) {
    if (sel == from || dynamic_cast<InputField*>(sel) || !Reachable(sel)) continue;
    auto* rect = sel->GetComponent<RectTransform>();
    Vec2 d = rect->ScreenCenter() - origin;
    int order = rect->canvas() ? rect->canvas()->sortingOrder : 0;
    float score = d.Length();
    if (from) {
      // Moving right, a control at (100,0) scores 100 and one at (60,30) scores 60 + 2 * 30 = 120,
      // so the straight one wins. Anything less than a pixel ahead is dropped.
      float along = d.x * dir.x + d.y * dir.y;
      if (along < 1) continue;
      // Straight on beats diagonal: sideways distance counts double.
      score = along + 2 * std::abs(d.x * dir.y - d.y * dir.x);
      // Once there is a focus, canvas order no longer counts and the score alone decides.
      order = 0;
    }
    if (!best || order > bestOrder || (order == bestOrder && score < bestScore)) {
      best = sel;
      bestScore = score;
      bestOrder = order;
    }
  }
  return best;
}

void EventSystem::Navigate() {
  Input& in = Engine::Get().input();
  // Letters and Return belong to a text field while one is being typed into.
  bool typing = focused_ && focused_->isFocused();
  bool wasTyping = wasTyping_;
  wasTyping_ = typing;
  if (typing || wasTyping || KeysLent()) {
    focus_.reset();
    lastDefault_.reset();  // what opens next is focused afresh, the same panel again too
    return;
  }
  if (in.touchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Began) {
    // Back to touch; what is open keeps its default focused (the same popup
    // shown again by the tap that closed it too).
    focus_.reset();
    lastDefault_.reset();
  }
  if (focus_ && !Reachable(focus_.get())) focus_.reset();
  // What opens shows its default control focused, so one press closes it.
  Selectable* opened = TopMarked(&Selectable::focusFirst);
  if (opened != lastDefault_.get()) {
    lastDefault_ = opened;
    if (opened) {
      focus_ = opened;
      return;  // the press that opened it does not also press inside it
    }
  }

  Vec2 dir;
  if (in.GetKeyDown(Key::Up)) dir = {0, 1};
  if (in.GetKeyDown(Key::Down)) dir = {0, -1};
  if (in.GetKeyDown(Key::Left)) dir = {-1, 0};
  if (in.GetKeyDown(Key::Right)) dir = {1, 0};
  bool confirm = in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::Space);
  bool moves = dir.x != 0 || dir.y != 0;
  if (in.GetKeyDown(Key::Tab)) {
    if (Selectable* next = Tabbed()) focus_ = next;
    if (!confirm) return;
  }
  if (!moves && !confirm) return;
  if (!focus_) {
    // The first key shows where the focus is; the next one moves or presses.
    focus_ = Next(dir);
    if (!moves || !confirm) return;
  } else if (moves) {
    if (Selectable* next = Next(dir)) focus_ = next;
  }
  // An arrow and Return typed within one frame: the move, then the press.
  if (confirm && focus_) Press(focus_.get());
}

}  // namespace eng
