#include "platform/ui/event_system.hpp"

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
  Release(false, start_);
  if (CurrentRef().get() == this) CurrentRef().reset();
}

bool EventSystem::IsPointerOverUI() {
  Process();
  return overUI_;
}

Graphic* EventSystem::Raycast(Vec2 p) const {
  Graphic* top = nullptr;
  ApplyCanvasLayouts();
  WalkCanvases([&](const GraphicDraw& d) {
    if (!d.blocksRaycasts || !d.graphic->raycastTarget || !d.rect.Contains(p)) return;
    if (d.clipped && !d.clip.Contains(p)) return;
    top = const_cast<Graphic*>(d.graphic);
  });
  return top;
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
    if (click && sel->alive() && sel->IsInteractable() && HandlerOf<Selectable>(Raycast(pos)) == sel) {
      if (onClicked) onClicked(*sel);
      sel->OnClick();
    }
  }
  if (scroll_) scroll_->EndDrag();
  Reset();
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
  }
  if (t.phase == TouchPhase::Ended) Release(!scrolling_, pos);
}

}  // namespace eng
