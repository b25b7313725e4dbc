/*
 * Turns the canvas trees into a flat stream of GraphicDraw records, handed to a callback one
 * graphic at a time. WalkCanvases starts a fresh WalkState for each canvas, and Visit passes it
 * down by value, so opacity, input flags and clip reach descendants but never leak to siblings.
 * ForEachGraphicDraw applies the grid layouts first; code that calls WalkCanvases directly has to
 * do that itself to get current rects.
 */
#include "platform/ui/canvas_walk.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_space.hpp"

namespace eng {

namespace {

struct WalkState {
  UiSpace space;
  float alpha = 1;
  bool interactable = true;
  bool blocks = true;
  bool clipped = false;
  Rect2 clip;
};

void Visit(const Transform& t, WalkState st, bool isRoot, const std::function<void(const GraphicDraw&)>& fn) {
  GameObject* go = t.gameObject();
  if (!go->activeSelf() || go->destroying()) return;
  // The root arrives with its space from CanvasSpace already, so only descendants derive theirs
  // from the parent.
  if (!isRoot)
    if (auto* rt = go->GetComponent<RectTransform>()) st.space = ChildSpace(*rt, st.space);
  for (auto* g : go->GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    // Opacity multiplies down the tree: a 0.5 group inside a 0.5 group draws at 0.25.
    st.alpha *= g->alpha;
    st.interactable = st.interactable && g->interactable;
    st.blocks = st.blocks && g->blocksRaycasts;
  }
  st.alpha *= t.visual.alpha;
  Rect2 screen = st.space.MapRect(st.space.rect);
  for (auto* g : go->GetComponents<Graphic>()) {
    if (!g->enabled()) continue;
    GraphicDraw d;
    d.graphic = g;
    d.canvas = st.space.canvas;
    d.rect = screen;
    d.alpha = st.alpha;
    d.scale = st.space.scale;
    d.rotation = st.space.rotation;
    if (auto* rt = go->GetComponent<RectTransform>()) {
      const Rect2& r = st.space.rect;
      // The pivot is a fraction of the unmapped rect: (0,0) to (200,100) with pivot (0.5,0) gives
      // (100,0), which Map then turns into pixels.
      d.pivot = st.space.Map({r.min.x + (r.max.x - r.min.x) * rt->pivot.x, r.min.y + (r.max.y - r.min.y) * rt->pivot.y});
    } else {
      d.pivot = (screen.min + screen.max) * 0.5f;
    }
    d.clipped = st.clipped;
    d.clip = st.clip;
    d.blocksRaycasts = st.blocks;
    d.interactable = st.interactable;
    fn(d);
  }
  if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled()) {
    // Set after this object's own graphics were emitted, so a mask clips its children and not
    // itself. Nested masks narrow to their overlap.
    st.clip = st.clipped ? Rect2::Intersect(st.clip, screen) : screen;
    st.clipped = true;
  }
  // Children may be added or removed by callers between frames, never during a walk.
  for (auto* c : t.children()) Visit(*c, st, false, fn);
}

}  // namespace

void ApplyCanvasLayouts() {
  for (auto* g : Engine::Get().FindObjectsOfType<GridLayoutGroup>())
    if (g->enabled()) g->Apply();
}

void WalkCanvases(const std::function<void(const GraphicDraw&)>& fn) {
  for (Canvas* c : Canvas::Sorted()) {
    WalkState st;
    st.space = CanvasSpace(*c);
    Visit(c->transform(), st, true, fn);
  }
}

void ForEachGraphicDraw(const std::function<void(const GraphicDraw&)>& fn) {
  ApplyCanvasLayouts();
  WalkCanvases(fn);
}

void ForEachGraphic(const std::function<void(const Graphic&, const Rect2&, float)>& fn) {
  ForEachGraphicDraw([&](const GraphicDraw& d) { fn(*d.graphic, d.rect, d.alpha); });
}

}  // namespace eng
