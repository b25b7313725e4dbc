#pragma once
// The interface canvas: anchored rectangles laid out in reference units over
// the screen. Everything here is pure computation on Engine::screenSize, so it
// works (and is tested) without a window.
//
// Coordinates: screen pixels, origin bottom left, y up (as touches). Inside a
// canvas, positions and sizes are reference units; a CanvasScaler maps them to
// pixels. The UI hierarchy is the transform hierarchy: the parent rect of a
// RectTransform is that of its nearest ancestor RectTransform, or the canvas
// rect for a top-level one. Objects without a RectTransform in between are
// passed through.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace eng {

class Canvas;

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent rect
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};      // 0..1 of this rect
  Vec2 anchoredPosition;       // pivot relative to the anchor reference point, reference units
  Vec2 sizeDelta{100, 100};    // size minus the anchor span, reference units

  // Both anchors at one point of the parent.
  void SetAnchor(Vec2 a) { anchorMin = anchorMax = a; }
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Fill the parent, inset by the given margins (reference units).
  void SetStretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  // Size in reference units when the anchors are a point (sizeDelta otherwise).
  void SetSize(Vec2 size) { sizeDelta = size; }

  // The parent rect in the parent's own reference space (canvas rect for a top-level one).
  Rect2 ParentRect() const;
  // This element's rect in the parent's reference space, before its own scale.
  Rect2 LocalRect() const;
  Vec2 size() const;  // reference units, before scale

  // Pixels: after canvas scaling and the scales of this element and its
  // ancestors (localScale times the animators' visual scale, about each pivot).
  Rect2 ScreenRect() const;
  Vec2 ScreenCenter() const;
  // Pixels per reference unit here, per axis (canvas scale times element scales).
  Vec2 ScreenScale() const;
  // Degrees counter-clockwise, summed up the chain (drawing only; hit tests ignore it).
  float ScreenRotation() const;
  bool ContainsScreenPoint(Vec2 p) const { return ScreenRect().Contains(p); }

  // The root canvas this element is drawn on; null when under none.
  Canvas* canvas() const;
  // Nearest ancestor RectTransform (not crossing the canvas object); null at the top.
  RectTransform* parentRect() const;
};

// Screen-space overlay, drawn over the world. Only root canvases (no Canvas
// above them) are walked; a nested Canvas is just part of its parent's tree.
class Canvas : public Component {
 public:
  int sortingOrder = 0;  // higher on top; equal orders draw in creation order

  // From the CanvasScaler on this object, else 1.
  float scaleFactor() const;
  // The screen in reference units.
  Vec2 size() const;
  Rect2 ScreenRect() const;  // the whole screen, pixels

  // Active, enabled root canvases, bottom first.
  static std::vector<Canvas*> Sorted();
};

// Maps reference units to pixels: width and height scales are blended in log
// space (0 = match width, 1 = match height), or with expand the smaller of the
// two, so the whole reference rect is on screen at every aspect.
class CanvasScaler : public Component {
 public:
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;
  bool expand = false;

  float scaleFactor() const;
  static float ScaleFor(Vec2 screen, Vec2 reference, float match);
  static float ExpandFor(Vec2 screen, Vec2 reference);
};

// Affects this object and every descendant.
class CanvasGroup : public Component {
 public:
  float alpha = 1;            // multiplies
  bool interactable = true;   // false: controls below do not respond
  bool blocksRaycasts = true; // false: graphics below are not hit
};

// Clips drawing and hit tests of descendants to this object's rect (a scroll
// view's viewport carries one).
class RectMask2D : public Component {};

}  // namespace eng
