/*
 * Computes where interface elements lie, in reference units and in pixels. SpaceOf gathers a
 * transform's ancestors, starts from the outermost canvas (or the bare screen) and applies
 * ChildSpace down the chain; the RectTransform getters read the resulting space. The canvas scale
 * comes from a CanvasScaler and the engine's screenSize. Results are not cached, so a getter walks
 * the chain again on each call and reflects the fields as they are now.
 */
#include "platform/ui/rect_transform.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/ui/ui_space.hpp"

namespace eng {

namespace {

Canvas* CanvasOn(const Transform* t) {
  auto* c = t->gameObject()->GetComponent<Canvas>();
  return c;
}

}  // namespace

bool IsRootCanvas(const Canvas& c) {
  for (const Transform* t = c.transform().parent(); t; t = t->parent())
    if (CanvasOn(t)) return false;
  return true;
}

UiSpace ScreenSpace() {
  UiSpace s;
  s.rect = {{0, 0}, Engine::Get().screenSize};
  return s;
}

UiSpace CanvasSpace(Canvas& c) {
  UiSpace s;
  float f = c.scaleFactor();
  s.rect = {{0, 0}, c.size()};
  s.scale = {f, f};
  s.canvas = &c;
  return s;
}

UiSpace ChildSpace(const RectTransform& rt, const UiSpace& parent) {
  const Rect2& p = parent.rect;
  Vec2 ps = p.max - p.min;
  Vec2 aMin{p.min.x + rt.anchorMin.x * ps.x, p.min.y + rt.anchorMin.y * ps.y};
  Vec2 aMax{p.min.x + rt.anchorMax.x * ps.x, p.min.y + rt.anchorMax.y * ps.y};
  // Anchors at one point leave no span, so the size is sizeDelta. Anchors 0 and 1 in a parent 1000
  // wide with sizeDelta -40 give 960.
  Vec2 size = (aMax - aMin) + rt.sizeDelta;
  const Transform& tf = rt.transform();
  // The visual offset is added in reference units, so children laid out in this rect move with it.
  Vec2 pos = rt.anchoredPosition + tf.visual.offset.xy();
  Vec2 pivotPt{aMin.x + (aMax.x - aMin.x) * rt.pivot.x + pos.x, aMin.y + (aMax.y - aMin.y) * rt.pivot.y + pos.y};
  Vec2 mn{pivotPt.x - size.x * rt.pivot.x, pivotPt.y - size.y * rt.pivot.y};

  UiSpace s;
  s.rect = {mn, mn + size};
  s.canvas = parent.canvas;
  // Own scale about the pivot, then the parent's mapping.
  Vec3 sc = tf.localScale.Scaled(tf.visual.scale);
  s.scale = {parent.scale.x * sc.x, parent.scale.y * sc.y};
  // Shifts the origin so that the pivot lands on the same pixel as without the element's own
  // scale. Pivot at 500, own scale 0.5, parent scale 2 and offset 0: the offset is (500 - 250) * 2
  // = 500 and the scale 1, so 500 still maps to 1000.
  s.offset = {parent.offset.x + (pivotPt.x - pivotPt.x * sc.x) * parent.scale.x,
              parent.offset.y + (pivotPt.y - pivotPt.y * sc.y) * parent.scale.y};
  // Angles are only summed; the rect and offset above do not turn with them.
  s.rotation = parent.rotation + tf.localRotation.ToEuler().z + tf.visual.euler.z;
  return s;
}

UiSpace SpaceOf(const Transform* t) {
  if (!t) return ScreenSpace();
  // Top-down from the outermost canvas (or the root when there is none).
  std::vector<const Transform*> chain;
  for (const Transform* a = t; a; a = a->parent()) chain.push_back(a);
  int start = static_cast<int>(chain.size()) - 1;
  Canvas* root = nullptr;
  // Stops at the first canvas from the top, so a nested canvas does not restart the space, and
  // objects above the root canvas have no effect.
  for (int i = start; i >= 0; --i)
    if (auto* c = CanvasOn(chain[i])) {
      root = c;
      start = i;
      break;
    }
  UiSpace s = root ? CanvasSpace(*root) : ScreenSpace();
  // The canvas object's own RectTransform is skipped, since CanvasSpace already supplies its rect.
  // Without a canvas the topmost object takes part too.
  for (int i = root ? start - 1 : start; i >= 0; --i)
    if (auto* rt = chain[i]->gameObject()->GetComponent<RectTransform>()) s = ChildSpace(*rt, s);
  return s;
}

// Left 20 and right 40 in a parent 1000 wide with pivot 0.5 give sizeDelta -60 and position -10:
// the pivot is at 490, the width 940, and the rect runs from 20 to 960.
void RectTransform::SetStretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {-(left + right), -(bottom + top)};
  // Pivot point sits at the inset rect's pivot: offset from the anchor reference point.
  anchoredPosition = {left * (1 - pivot.x) - right * pivot.x, bottom * (1 - pivot.y) - top * pivot.y};
}

Rect2 RectTransform::ParentRect() const { return SpaceOf(transform().parent()).rect; }

Rect2 RectTransform::LocalRect() const {
  // A root canvas is sized by the screen, so its anchors and sizeDelta are ignored here.
  if (auto* c = GetComponent<Canvas>(); c && IsRootCanvas(*c)) return {{0, 0}, c->size()};
  return ChildSpace(*this, SpaceOf(transform().parent())).rect;
}

Vec2 RectTransform::size() const {
  Rect2 r = LocalRect();
  return r.max - r.min;
}

Rect2 RectTransform::ScreenRect() const {
  UiSpace s = SpaceOf(&transform());
  return s.MapRect(s.rect);
}

Vec2 RectTransform::ScreenCenter() const {
  Rect2 r = ScreenRect();
  return (r.min + r.max) * 0.5f;
}

Vec2 RectTransform::ScreenScale() const { return SpaceOf(&transform()).scale; }

float RectTransform::ScreenRotation() const { return SpaceOf(&transform()).rotation; }

Canvas* RectTransform::canvas() const { return SpaceOf(&transform()).canvas; }

RectTransform* RectTransform::parentRect() const {
  for (const Transform* t = transform().parent(); t; t = t->parent()) {
    // Tested before the canvas, so a RectTransform on the canvas object itself is still returned.
    if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) return rt;
    if (CanvasOn(t)) return nullptr;
  }
  return nullptr;
}

float Canvas::scaleFactor() const {
  if (auto* s = GetComponent<CanvasScaler>()) return s->scaleFactor();
  return 1;
}

Vec2 Canvas::size() const { return Engine::Get().screenSize * (1.0f / scaleFactor()); }

Rect2 Canvas::ScreenRect() const { return {{0, 0}, Engine::Get().screenSize}; }

std::vector<Canvas*> Canvas::Sorted() {
  std::vector<Canvas*> out;
  for (auto* c : Engine::Get().FindObjectsOfType<Canvas>())
    if (c->enabled() && IsRootCanvas(*c)) out.push_back(c);
  // Stable, so canvases of equal order keep the sequence in which the engine listed them.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

float CanvasScaler::scaleFactor() const {
  const Vec2 screen = Engine::Get().screenSize;
  return expand ? ExpandFor(screen, referenceResolution) : ScaleFor(screen, referenceResolution, matchWidthOrHeight);
}

float CanvasScaler::ExpandFor(Vec2 screen, Vec2 reference) {
  // Besides guarding the divisions here, a result of 1 keeps Canvas::size() from dividing by zero.
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  // A 1080x1920 reference on a 1080x1440 screen gives min(1, 0.75) = 0.75; the canvas is then
  // 1440x1920 units and holds the whole reference.
  return std::min(screen.x / reference.x, screen.y / reference.y);
}

float CanvasScaler::ScaleFor(Vec2 screen, Vec2 reference, float match) {
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  float m = std::clamp(match, 0.0f, 1.0f);
  float lw = std::log2(screen.x / reference.x);
  float lh = std::log2(screen.y / reference.y);
  // Blending logs makes doubling and halving cancel out: ratios 2 and 0.5 at match 0.5 have logs 1
  // and -1, so the scale is 1, where a plain average would give 1.25.
  return std::exp2(lw + (lh - lw) * m);
}

}  // namespace eng
