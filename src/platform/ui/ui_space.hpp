#pragma once
// Internal: the reference space an object's children are laid out in, and how
// it maps to screen pixels (p_screen = offset + p * scale, per axis).
#include "platform/core/math.hpp"

namespace eng {

class Canvas;
class RectTransform;
class Transform;

struct UiSpace {
  Rect2 rect;           // reference units
  Vec2 offset;          // pixels
  Vec2 scale{1, 1};     // pixels per reference unit
  float rotation = 0;   // degrees
  Canvas* canvas = nullptr;

  Vec2 Map(Vec2 p) const { return {offset.x + p.x * scale.x, offset.y + p.y * scale.y}; }
  Rect2 MapRect(const Rect2& r) const { return {Map(r.min), Map(r.max)}; }
};

// The space of the whole screen, or of a root canvas.
UiSpace ScreenSpace();
UiSpace CanvasSpace(Canvas& c);
// The space inside rt, given the space of its parent.
UiSpace ChildSpace(const RectTransform& rt, const UiSpace& parent);
// The space inside t (t's own rect and frame); screen space for null.
UiSpace SpaceOf(const Transform* t);
// Whether a Canvas sits on t's object with no Canvas above it.
bool IsRootCanvas(const Canvas& c);

}  // namespace eng

#include <functional>

namespace eng {
struct GraphicDraw;
// Grid layouts, then the walk without them.
void ApplyCanvasLayouts();
void WalkCanvases(const std::function<void(const GraphicDraw&)>& fn);
}  // namespace eng
